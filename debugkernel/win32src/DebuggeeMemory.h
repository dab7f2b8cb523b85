// Reading a debuggee's memory through a source that may fail, and the read cache in front of it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dbk {

// A source of debuggee bytes: answers how many of n bytes at address it could read.
class DebuggeeMemory {
  public:
    virtual ~DebuggeeMemory() = default;
    virtual size_t readRaw(uint32_t address, void* buf, size_t n) = 0;
};

// Up to 20 blocks of 1,024 bytes, aligned to 1,024 in the debuggee, kept sorted by address for
// binary search and on a most-recently-used order; a block that cannot be read whole is never
// kept, so a cached read never serves bytes of a failed read.
class ReadCache {
  public:
    static constexpr uint32_t kBlock = 1024;
    static constexpr int kBlocks = 20;

    explicit ReadCache(DebuggeeMemory& source) : source_(source) {}
    // Reads n (< 1,024) bytes through the cache; false when a touched block could not be read.
    bool read(uint32_t address, void* buf, size_t n);
    void clear() { count_ = 0; }
    int blocks() const { return count_; }
    uint64_t blockReads() const { return blockReads_; }

  private:
    struct Block {
        uint32_t base;
        uint32_t age;
        uint8_t bytes[kBlock];
    };
    const Block* block(uint32_t base);

    DebuggeeMemory& source_;
    Block blocks_[kBlocks];
    int order_[kBlocks];  // indexes into blocks_, sorted by base
    int count_ = 0;
    uint32_t clock_ = 0;
    uint64_t blockReads_ = 0;
};

// Resolves a forwarded export: the module's name as the forwarder text gives it (no extension)
// and the export's name; answers its address, 0 when the module is not loaded or lacks it.
class ForwardResolver {
  public:
    virtual uint32_t resolve(const char* module, const char* name, int depth) = 0;

  protected:
    ~ForwardResolver() = default;
};

// Called for each export of a walk with its name and address; 0 ends the walk.
using ExportVisitor = int32_t (*)(void* user, const char* name, uint32_t address);

// The address of the export name of the module loaded at base, found by binary search of the
// sorted name table (one 256-byte read per probe). A forwarded export is followed through the
// resolver (none: 0) and never answers the address of the forwarder's text. 0 when the module
// lacks the name or its headers are damaged.
uint32_t findModuleExport(DebuggeeMemory& mem, uint32_t base, const char* name,
                          ForwardResolver* resolver = nullptr, int depth = 0);
// Visits the named exports in name-table order, forwarders skipped; answers the number of
// names visited plus 1, or 0 when the headers cannot be read.
int32_t walkModuleExports(DebuggeeMemory& mem, uint32_t base, ExportVisitor visit, void* user);

}  // namespace dbk
