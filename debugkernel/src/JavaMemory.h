// Checked reads and writes of a Java debuggee's memory, and the bounds every walk of it obeys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace dbk {

// Nothing read from the debuggee is trusted: counts and links are bounded by these limits, far
// above what real programs reach, and every chain walk stops at an address already seen.
struct JavaLimits {
    static constexpr uint32_t kClassHandles = 1u << 20;  // handles of the ready event
    static constexpr uint32_t kThreads = 1u << 16;       // records of a thread list
    static constexpr uint32_t kFrames = 1u << 20;        // frames of one thread
    static constexpr uint32_t kSuperclasses = 1u << 12;  // depth of a class hierarchy
    static constexpr uint32_t kInterfaces = 1u << 12;    // interfaces reached from one class
    static constexpr uint32_t kLineEntries = 1u << 20;   // entries of one line table
    static constexpr uint32_t kLocalEntries = 1u << 16;  // entries of one local-variable table
    static constexpr uint32_t kNameChars = 254;          // class, method, field and pool names
    static constexpr uint32_t kTextChars = 4096;         // Java texts shown (strings, names)
    static constexpr uint32_t kOutputBytes = 1u << 16;   // one program-output event
};

// The mark appended to a text that was cut at its limit.
inline constexpr const char* kCutMark = "...";

// A Java debuggee's memory: how many of n bytes at address could be read or written.
class JavaMemory {
  public:
    virtual ~JavaMemory() = default;
    virtual size_t readRaw(uint32_t address, void* buf, size_t n) = 0;
    virtual size_t writeRaw(uint32_t address, const void* buf, size_t n) = 0;

    // Whole reads only: a short read answers false. A range that wraps past 4 GiB is refused.
    bool read(uint32_t address, void* buf, uint64_t n);
    bool u32(uint32_t address, uint32_t& v) { return read(address, &v, 4); }
    bool u16(uint32_t address, uint16_t& v) { return read(address, &v, 2); }
    bool write(uint32_t address, const void* buf, uint64_t n);
    bool writeU32(uint32_t address, uint32_t v) { return write(address, &v, 4); }
    // A NUL-terminated byte text of at most maxChars characters; a longer one is cut and ends
    // with the cut mark. False when not even the first byte can be read.
    bool cText(uint32_t address, uint32_t maxChars, std::string& out);
};

// The addresses a walk has visited: a link back to one of them ends the walk, as does the bound.
class WalkGuard {
  public:
    explicit WalkGuard(uint32_t bound) : bound_(bound) {}
    // True when address may be visited (nonzero, not seen, bound not reached); records it.
    bool visit(uint32_t address);
    size_t visited() const { return seen_.size(); }

  private:
    uint32_t bound_;
    std::unordered_set<uint32_t> seen_;
};

}  // namespace dbk
