// The event log: records written as (length, bytes, length) behind the newest block's data and
// taken out from the oldest block, whose blocks are freed as the reading leaves them.
#include "LogEvMgr.h"

#include <cstring>
#include <new>

namespace dbk {

// Queues debug events first in, first out in a doubly linked chain of fixed-size blocks. The
// addText, addModuleLoad and addMessage makers fill a full record and hand it to append with the
// length its kind needs; append writes at the top mark, while getEvent reads at the bottom mark
// and moves it on. Writer and reader place pieces by matching rules, so a change to one must be
// made in the other.
LogBlocks::Handle HeapLogBlocks::alloc(uint32_t bytes) {
    return new (std::nothrow) uint8_t[bytes]();
}

void HeapLogBlocks::release(Handle h) {
    delete[] static_cast<uint8_t*>(h);
}

// The loop stops at cap - 1, so the cleared field keeps a closing 0 byte; kMaxText also holds a
// 260-byte field to 255 characters. A null text leaves the field all zeros.
void copyLogText(char* field, uint32_t cap, const char* text) {
    std::memset(field, 0, cap);
    if (!text) return;
    uint32_t n = 0;
    while (n + 1 < cap && n < LogEvMgr::kMaxText && text[n]) ++n;
    std::memcpy(field, text, n);
}

// Each length is the 16 bytes of size, kind, seqNo and threadId plus the body part the kind uses:
// 260 gives 276, 264 gives 280, 16 gives 32 and 256 gives 272.
uint16_t LogEvMgr::storedLength(uint32_t kind) {
    switch (kind) {
        case DBKEV_PROC_START:
        case DBKEV_PROC_END:
            return 276;
        case DBKEV_MODULE_LOAD:
            return 280;
        case DBKEV_MSG_SENT:
        case DBKEV_MSG_POSTED:
            return 32;
        default:
            return 272;
    }
}

LogEvMgr::LogEvMgr(LogBlocks& blocks, uint32_t blockSize) : blocks_(blocks), blockSize_(blockSize) {
    // The minimum lets a fresh block take the largest record whole, 284 bytes with its two
    // lengths, which is why append can manage with one new block.
    if (blockSize_ < kHeader + 2 + sizeof(DbkEventRec) + 2) blockSize_ = kBlockSize;
    clear();
}

LogEvMgr::~LogEvMgr() {
    LogBlocks::Handle b = bottom_.block;
    while (b) {
        LogBlocks::Handle next = header(b).newer;
        freeBlock(b);
        b = next;
    }
}

LogBlocks::Handle LogEvMgr::newBlock() {
    LogBlocks::Handle b = blocks_.alloc(blockSize_);
    if (!b) return nullptr;
    Header& h = header(b);
    h.older = nullptr;
    h.newer = nullptr;
    h.end = kHeader;
    ++blocks_n_;
    return b;
}

void LogEvMgr::freeBlock(LogBlocks::Handle b) {
    blocks_.unlock(b);
    blocks_.release(b);
    --blocks_n_;
}

void LogEvMgr::clear() {
    LogBlocks::Handle b = bottom_.block;
    while (b) {
        LogBlocks::Handle next = header(b).newer;
        freeBlock(b);
        b = next;
    }
    top_ = bottom_ = current_ = Mark{};
    // If this fails, the marks hold null blocks, which append takes as the sign to try again.
    LogBlocks::Handle first = newBlock();
    top_.block = bottom_.block = current_.block = first;
    top_.pos = bottom_.pos = current_.pos = kHeader;
}

bool LogEvMgr::empty() const {
    return top_.block == bottom_.block && top_.pos == bottom_.pos;
}

bool LogEvMgr::placeForWrite(uint32_t n) {
    if (top_.pos + n <= blockSize_) return true;
    LogBlocks::Handle b = spare_;
    spare_ = nullptr;
    if (!b) return false;
    header(b).older = top_.block;
    header(top_.block).newer = b;
    top_.block = b;
    top_.pos = kHeader;
    return true;
}

bool LogEvMgr::placeForRead(Mark& m, uint32_t n) {
    // A piece is never split, so one that does not end within this block's data starts the next
    // block.
    if (m.pos + n <= header(m.block).end) return true;
    LogBlocks::Handle next = header(m.block).newer;
    if (!next) return false;
    m.block = next;
    m.pos = kHeader;
    return m.pos + n <= header(m.block).end;
}

bool LogEvMgr::append(const DbkEventRec& rec, uint16_t length) {
    if (!top_.block) {
        // Memory ran out at the last clear; try again.
        clear();
        if (!top_.block) return false;
    }
    if (length > sizeof(DbkEventRec)) length = sizeof(DbkEventRec);
    bool wasEmpty = empty();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&rec);
    struct Piece {
        const void* src;
        uint32_t n;
    } pieces[3] = {{&length, 2}, {bytes, length}, {&length, 2}};
    // Each piece goes behind the newest block's data when it fits, else to the start of a new
    // block (the rule the reader applies). A record needs at most one new block; it is had
    // before anything is written, so running out of memory never leaves half a record.
    uint32_t pos = top_.pos;
    bool needBlock = false;
    for (const Piece& p : pieces) {
        // With a 24-byte header and top_.pos at 4000, a 280-byte record's first length ends at
        // 4002. Its bytes would reach 4282, past 4096, so they and the closing length go to the
        // new block and end at 306.
        if (pos + p.n > blockSize_) needBlock = true, pos = kHeader;
        pos += p.n;
    }
    if (needBlock && !(spare_ = newBlock())) return false;
    for (const Piece& p : pieces) {
        placeForWrite(p.n);
        std::memcpy(data(top_.block) + top_.pos, p.src, p.n);
        top_.pos += p.n;
        header(top_.block).end = top_.pos;
    }
    if (wasEmpty) {
        // Numbers restart whenever a record enters an empty log: after three records from there,
        // bottom_ has 1 and top_ has 4.
        top_.number = 2;
        bottom_.number = current_.number = 1;
    } else {
        ++top_.number;
    }
    return true;
}

int32_t LogEvMgr::getEvent(void* buf) {
    if (!top_.block || empty()) return 0;
    bool currentHere = current_.block == bottom_.block && current_.pos == bottom_.pos;
    // The reading moves a copy, so bottom_ stays put until all three pieces are found.
    Mark m = bottom_;
    uint16_t n = 0, again = 0;
    if (!placeForRead(m, 2)) return 0;
    std::memcpy(&n, data(m.block) + m.pos, 2);
    m.pos += 2;
    if (!placeForRead(m, n)) return 0;
    // Only the stored length is copied: a message event fills 32 bytes of buf, though its size
    // field says 280.
    std::memcpy(buf, data(m.block) + m.pos, n);
    m.pos += n;
    if (!placeForRead(m, 2)) return 0;
    std::memcpy(&again, data(m.block) + m.pos, 2);
    m.pos += 2;
    // Free every block the bottom mark left behind.
    while (bottom_.block != m.block) {
        LogBlocks::Handle next = header(bottom_.block).newer;
        header(next).older = nullptr;
        freeBlock(bottom_.block);
        bottom_.block = next;
    }
    bottom_.pos = m.pos;
    ++bottom_.number;
    if (currentHere) current_ = bottom_;
    return 1;
}

bool LogEvMgr::addText(uint32_t kind, int32_t seqNo, uint32_t tid, const char* text) {
    DbkEventRec r{};
    r.size = sizeof(DbkEventRec);
    r.kind = kind;
    r.seqNo = seqNo;
    r.threadId = tid;
    // Matches the text part storedLength keeps for the kind, so the closing 0 byte is stored too.
    uint32_t field = kind == DBKEV_PROC_START || kind == DBKEV_PROC_END ? 260 : 256;
    copyLogText(r.body.text, field, text);
    return append(r, storedLength(kind));
}

bool LogEvMgr::addModuleLoad(int32_t seqNo, uint32_t tid, const char* name, int32_t hasSymbols,
                             uint32_t base) {
    DbkEventRec r{};
    r.size = sizeof(DbkEventRec);
    r.kind = DBKEV_MODULE_LOAD;
    r.seqNo = seqNo;
    r.threadId = tid;
    copyLogText(r.body.module.name, 256, name);
    r.body.module.hasSymbols = hasSymbols;
    r.body.module.base = base;
    return append(r, storedLength(DBKEV_MODULE_LOAD));
}

bool LogEvMgr::addMessage(uint32_t kind, int32_t seqNo, uint32_t tid, uint32_t hwnd,
                          uint32_t message, uint32_t wParam, uint32_t lParam) {
    DbkEventRec r{};
    r.size = sizeof(DbkEventRec);
    r.kind = kind;
    r.seqNo = seqNo;
    r.threadId = tid;
    r.body.msg = {hwnd, message, wParam, lParam};
    return append(r, storedLength(kind));
}

}  // namespace dbk
