// Segmented array: fixed-size elements kept in chunks, optionally sorted by a 32-bit key.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dbk {

// Base of elements that carry a virtual table: slot 0 gives the key.
class VecElem {
  public:
    virtual int32_t key() const = 0;

  protected:
    ~VecElem() = default;
};

class SegArray {
  public:
    using KeyFn = int32_t (*)(const void* elem);
    using DestroyFn = void (*)(void* elem);

    // keyFn makes the array sorted; destroyFn is called for removed elements when owning.
    SegArray(uint16_t elemSize, KeyFn keyFn, bool singleBlock, bool owning,
             uint32_t initialCapacity, DestroyFn destroyFn = nullptr);
    ~SegArray();
    SegArray(const SegArray&) = delete;
    SegArray& operator=(const SegArray&) = delete;

    // Stores a copy of the element bytes at the end of the current chunk; answers its address.
    void* append(const void* elem);
    // Stores a copy in key order within the current chunk; answers its address.
    void* insertSorted(const void* elem);
    // First element with this key (chunks in order, binary search in each), or null.
    void* find(int32_t key);
    // Removes the element stored at this address; false when no chunk holds it.
    bool remove(void* elem);
    bool removeByKey(int32_t key);
    void clear();

    uint32_t count() const;
    uint16_t chunkCount() const { return chunkCount_; }
    bool sorted() const { return sorted_; }

    // Calls fn for every element of every chunk in order; fn answering false ends the walk.
    template <class Fn>
    void forEach(Fn fn) {
        for (uint16_t c = 0; c < chunkCount_; ++c) {
            Chunk* ch = chunks_[c];
            for (uint32_t i = 0; i < ch->count; ++i)
                if (!fn(elemAt(ch, i))) return;
        }
    }

  private:
    struct Chunk {
        Chunk* self;
        uint32_t count;
        uint32_t capacity;
    };
    static constexpr uint32_t kHeader = (sizeof(Chunk) + 15) & ~15u;

    uint8_t* elemAt(Chunk* ch, uint32_t i) const {
        return reinterpret_cast<uint8_t*>(ch) + kHeader + size_t(i) * elemSize_;
    }
    int32_t keyAt(Chunk* ch, uint32_t i) const { return keyFn_(elemAt(ch, i)); }
    // Makes room for one more element in the current chunk.
    Chunk* roomyCurrent();
    Chunk* newChunk(uint32_t capacity);
    void dropChunk(uint16_t index);
    uint16_t chunkIndexOf(const void* elem) const;

    Chunk* current_ = nullptr;
    Chunk* found_ = nullptr;
    uint16_t elemSize_;
    uint16_t singleBlock_;
    uint16_t sorted_;
    uint16_t owning_;
    uint16_t tableCapacity_ = 4;
    uint16_t chunkCount_ = 0;
    uint32_t nextCapacity_;
    uint32_t initialCapacity_;
    int32_t searchKey_ = 0;
    Chunk** chunks_;
    KeyFn keyFn_;
    DestroyFn destroyFn_;
};

// Typed front of a segmented array for trivially relocatable element types with a key() member.
template <class T>
class SegArrayOf {
  public:
    SegArrayOf(bool singleBlock, uint32_t initialCapacity)
        : a_(sizeof(T), &keyOf, singleBlock, false, initialCapacity) {}
    T* insertSorted(const T& e) { return static_cast<T*>(a_.insertSorted(&e)); }
    T* append(const T& e) { return static_cast<T*>(a_.append(&e)); }
    T* find(int32_t key) { return static_cast<T*>(a_.find(key)); }
    bool removeByKey(int32_t key) { return a_.removeByKey(key); }
    void clear() { a_.clear(); }
    uint32_t count() const { return a_.count(); }

  private:
    static int32_t keyOf(const void* p) { return static_cast<const T*>(p)->key(); }
    SegArray a_;
};

}  // namespace dbk
