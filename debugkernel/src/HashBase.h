// Open-addressing hash table of element pointers, and the string table built on it.
#pragma once
#include <cstdint>

namespace dbk {

class HashBase {
  public:
    using HashFn = uint32_t (*)(const void* key);
    using KeyOfFn = const void* (*)(const void* elem);
    using EqualFn = bool (*)(const void* a, const void* b);

    HashBase(HashFn hash, KeyOfFn keyOf, EqualFn equal, uint32_t size = 64);
    ~HashBase();
    HashBase(const HashBase&) = delete;
    HashBase& operator=(const HashBase&) = delete;

    // Answers 1 when stored, 0 when an element with an equal key is present.
    int insert(void* elem);
    void* find(const void* key) const;
    void clear();
    uint32_t count() const { return count_; }
    uint32_t size() const { return size_; }

  private:
    static void* deleted() { return reinterpret_cast<void*>(~uintptr_t(0)); }
    void grow();

    HashFn hash_;
    KeyOfFn keyOf_;
    EqualFn equal_;
    uint32_t count_ = 0;
    uint32_t size_;
    void** table_;
};

// A pooled text: a 4-byte header (the text length) followed by the text and its 0 byte.
struct StringItem {
    static constexpr uint32_t kOverhead = 5;
    static const char* textOf(const void* item) { return static_cast<const char*>(item) + 4; }
};

// Hash table of StringItems: the byte sum of the text as hash, text equality.
class StringHashTab : public HashBase {
  public:
    StringHashTab();
    int insert(void* item) { return HashBase::insert(item); }
    // The item holding this text, or null.
    void* find(const char* text) const { return HashBase::find(text); }
};

}  // namespace dbk
