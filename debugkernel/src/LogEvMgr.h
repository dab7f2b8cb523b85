// A process's event log: the 280-byte records the IDE takes out oldest first, kept in a chain of
// global memory blocks with each record's length stored on both sides.
#pragma once
#include <cstdint>

namespace dbk {

enum DbkEvKind : uint32_t {
    DBKEV_DEBUG_STRING = 0x1,
    DBKEV_PROC_START = 0x4,
    DBKEV_PROC_END = 0x8,
    DBKEV_MODULE_LOAD = 0x40,
    DBKEV_MODULE_UNLOAD = 0x80,
    DBKEV_MSG_SENT = 0x400,
    DBKEV_MSG_POSTED = 0x800,
    DBKEV_JAVA_OUT1 = 0x8000,
    DBKEV_JAVA_OUT2 = 0x10000,
};

// The record as the IDE receives it; the body's use depends on the kind.
struct DbkEventRec {
    uint32_t size;  // always 280
    uint32_t kind;
    int32_t seqNo;
    uint32_t threadId;
    union {
        char text[260];
        struct {
            char name[256];
            int32_t hasSymbols;
            uint32_t base;
        } module;
        struct {
            uint32_t hwnd, message, wParam, lParam;
        } msg;
    } body;
};
static_assert(sizeof(DbkEventRec) == 280, "the IDE's buffer is 280 bytes");

// Where the log's blocks come from: movable shareable global memory in the kernel, the heap in
// the portable tests. A block stays locked from its allocation until it is freed.
class LogBlocks {
  public:
    using Handle = void*;
    virtual Handle alloc(uint32_t bytes) = 0;  // null when memory is exhausted
    virtual uint8_t* lock(Handle h) = 0;
    virtual void unlock(Handle h) = 0;
    virtual void release(Handle h) = 0;

  protected:
    ~LogBlocks() = default;
};

class HeapLogBlocks : public LogBlocks {
  public:
    Handle alloc(uint32_t bytes) override;
    uint8_t* lock(Handle h) override { return static_cast<uint8_t*>(h); }
    void unlock(Handle) override {}
    void release(Handle h) override;
};

class LogEvMgr {
  public:
    static constexpr uint32_t kBlockSize = 4096;
    // A block's header: link to the older block, link to the newer one, end of data.
    static constexpr uint32_t kHeader = 3 * sizeof(void*);
    static constexpr uint32_t kMaxText = 255;

    // blockSize other than 4,096 only for tests; it must hold the largest record.
    explicit LogEvMgr(LogBlocks& blocks, uint32_t blockSize = kBlockSize);
    ~LogEvMgr();
    LogEvMgr(const LogEvMgr&) = delete;
    LogEvMgr& operator=(const LogEvMgr&) = delete;

    // The record makers; false when no block could be had (the record is lost).
    bool addText(uint32_t kind, int32_t seqNo, uint32_t tid, const char* text);
    bool addModuleLoad(int32_t seqNo, uint32_t tid, const char* name, int32_t hasSymbols,
                       uint32_t base);
    bool addMessage(uint32_t kind, int32_t seqNo, uint32_t tid, uint32_t hwnd, uint32_t message,
                    uint32_t wParam, uint32_t lParam);
    // Stores the first length bytes of the record.
    bool append(const DbkEventRec& rec, uint16_t length);

    // The oldest record copied into buf (280 bytes) and removed: 1; 0 when the log is empty
    // (buf untouched).
    int32_t getEvent(void* buf);
    // Frees every block; the log starts again with one empty block.
    void clear();

    bool empty() const;
    // The number the next record gets (1 in an empty log).
    int32_t nextNumber() const { return top_.number; }
    int32_t blockCount() const { return blocks_n_; }
    uint32_t topPosition() const { return top_.pos; }

    // Stored length of a record of the kind.
    static uint16_t storedLength(uint32_t kind);

  private:
    struct Mark {
        LogBlocks::Handle block = nullptr;
        uint32_t pos = 0;
        int32_t number = 1;
    };
    struct Header {
        LogBlocks::Handle older;
        LogBlocks::Handle newer;
        uintptr_t end;
    };
    static_assert(sizeof(Header) == 3 * sizeof(void*), "three words");

    Header& header(LogBlocks::Handle b) { return *reinterpret_cast<Header*>(blocks_.lock(b)); }
    uint8_t* data(LogBlocks::Handle b) { return blocks_.lock(b); }
    LogBlocks::Handle newBlock();
    // Where a piece of n bytes goes: the top when it fits, else the start of a new block.
    bool placeForWrite(uint32_t n);
    // Moves m to where a piece of n bytes written after it lies; false when the log ends.
    bool placeForRead(Mark& m, uint32_t n);
    void freeBlock(LogBlocks::Handle b);

    LogBlocks& blocks_;
    uint32_t blockSize_;
    Mark top_, bottom_, current_;
    LogBlocks::Handle spare_ = nullptr;
    int32_t blocks_n_ = 0;
};

// Copies text into a field of cap bytes: at most cap - 1 characters, then 0 bytes to its end.
void copyLogText(char* field, uint32_t cap, const char* text);

}  // namespace dbk
