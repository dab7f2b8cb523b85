// Data watches by page protection: DataPageInfo (a watched page) and DataPageFrag (the part of
// one watch on one page), and the bookkeeping of the access being finished after a fault.
#pragma once
#include <cstdint>
#include <vector>

namespace dbk {

// What the watches need from the process.
class DataPageHost {
  public:
    virtual bool protect(uint32_t page, uint32_t protection, uint32_t* old) = 0;
    // Reads n bytes of the debuggee (raw); false unless all were read.
    virtual bool read(uint32_t address, void* buf, uint32_t n) = 0;

  protected:
    ~DataPageHost() = default;
};

// One watch: kind 0 access (reads and writes), 1 write. The hit fields are set while the IDE is
// asked about a hit.
struct DataWatch {
    uint32_t address = 0;
    uint32_t length = 0;
    int32_t kind = 0;
    void* user = nullptr;
    uint32_t hitAddress = 0;
    int32_t hitWrite = 0;
};

struct DataPageFrag {
    DataWatch* watch;
    uint32_t start;
    uint32_t length;
    uint32_t check = 0;     // the XOR of the watched bytes, taken before a read of them
    int32_t pending = 0;    // a check was taken and waits for the step's end
};

struct DataPageInfo {
    uint32_t page = 0;
    std::vector<DataPageFrag> frags;
    int32_t isProtected = 0;
    uint32_t previous = 0;
};

class DataPages {
  public:
    static constexpr uint32_t kPage = 4096;
    static constexpr uint32_t kNoAccess = 0x01;
    static constexpr uint32_t kReadOnly = 0x02;

    // Asks the IDE about a hit (the watch's hit fields are set); true to stop.
    using HitFn = bool (*)(void* user, DataWatch* watch, uint32_t instruction, void* thread);

    // Adds the watch's fragments to its pages and protects them; false (nothing done) when the
    // watch is already armed or has no bytes.
    bool add(DataPageHost& host, DataWatch* watch);
    // Removes its fragments; a page left without any is unprotected and forgotten. False when
    // the watch was not armed.
    bool remove(DataPageHost& host, DataWatch* watch);
    bool armed(const DataWatch* watch) const;

    // An access violation at fault (write flag, the faulting instruction and thread): false when
    // no watched page holds it. Otherwise the access is recorded and its page opened.
    bool beginFault(DataPageHost& host, uint32_t fault, bool write, uint32_t instruction,
                    void* thread);
    // The access, before its instruction runs: value checks of write watches read, and each
    // watch whose bytes the access touches is asked. True when one wants to stop.
    bool onFault(DataPageHost& host, HitFn hit, void* user);
    // The faulting instruction has run with the page open: the pending value checks compare,
    // the page is protected again, the access forgotten. True when a watch wants to stop.
    bool onStepDone(DataPageHost& host, HitFn hit, void* user);

    bool faultPending() const { return faultPage_ != nullptr; }
    uint32_t faultInstruction() const { return instruction_; }
    void* faultThread() const { return thread_; }
    int32_t watchCount() const { return watches_; }
    DataPageInfo* find(uint32_t address);
    const std::vector<DataPageInfo*>& pages() const { return pages_; }

    DataPages() = default;
    ~DataPages();
    DataPages(const DataPages&) = delete;
    DataPages& operator=(const DataPages&) = delete;

  private:
    void protect(DataPageHost& host, DataPageInfo& p);
    void unprotect(DataPageHost& host, DataPageInfo& p);
    static bool check(DataPageHost& host, const DataPageFrag& f, uint32_t& value);

    std::vector<DataPageInfo*> pages_;  // ascending page address
    int32_t watches_ = 0;
    // The access being finished.
    uint32_t fault_ = 0;
    uint32_t instruction_ = 0;
    int32_t write_ = 0;
    void* thread_ = nullptr;
    DataPageInfo* faultPage_ = nullptr;
};

}  // namespace dbk
