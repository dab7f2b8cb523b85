// Interning string pool: texts kept in 1,024-byte blocks and found again through a hash table.
#pragma once
#include <cstdint>

#include "HashBase.h"
#include "ListLink.h"

namespace dbk {

struct StringPoolBlock : ListLink {
    static constexpr uint32_t kSize = 1024;
    explicit StringPoolBlock(uint32_t size);
    ~StringPoolBlock() override;
    char* text;  // kSize bytes, or more for a text that does not fit a normal block
    uint32_t size;
    uint32_t used = 0;
};

class StringPool {
  public:
    explicit StringPool(StringPool* parent = nullptr) : parent_(parent) {}
    ~StringPool() { reset(); }
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // The pooled text equal to text: the same pointer for equal texts, parents searched first.
    const char* intern(const char* text);
    // A pooled copy that is not interned; an empty text gives one shared empty text.
    const char* copy(const char* text);
    // Frees all blocks and forgets every interned text.
    void reset();
    // The interned text equal to text in this pool or a parent, or null.
    const char* lookup(const char* text) const;
    int blockCount() const { return blocks_.count(); }

  private:
    char* take(uint32_t bytes);

    TypedList<StringPoolBlock> blocks_;
    StringPoolBlock* current_ = nullptr;
    StringPool* parent_;
    StringHashTab table_;
};

}  // namespace dbk
