// String pool: block allocation, interning and copies.
#include "StringPool.h"

#include <cstring>

namespace dbk {

// Hands out text storage by moving a used mark through the current block, so pooled texts stay
// where they are until the whole pool is reset. Interning looks in the parents, then in its own
// table, and only then stores a new item; plain copies skip the table. Interned pointers can come
// from a parent, so a parent must outlive its children and must not be reset under them.
StringPoolBlock::StringPoolBlock(uint32_t sz) : text(new char[sz]), size(sz) {}
StringPoolBlock::~StringPoolBlock() {
    delete[] text;
}

char* StringPool::take(uint32_t bytes) {
    if (!current_ || current_->size - current_->used < bytes) {
        // A text longer than a normal block gets a block of its own size.
        auto* b =
            new StringPoolBlock(bytes > StringPoolBlock::kSize ? bytes : StringPoolBlock::kSize);
        blocks_.append(b);
        // An oversized block leaves an existing current block in place, so later short texts still
        // use its free room.
        if (bytes <= StringPoolBlock::kSize || !current_) current_ = b;
        if (bytes > StringPoolBlock::kSize) {
            b->used = bytes;
            return b->text;
        }
    }
    char* p = current_->text + current_->used;
    current_->used += bytes;
    return p;
}

const char* StringPool::lookup(const char* text) const {
    for (const StringPool* p = this; p; p = p->parent_)
        if (void* item = p->table_.find(text)) return StringItem::textOf(item);
    return nullptr;
}

const char* StringPool::intern(const char* text) {
    if (parent_)
        if (const char* t = parent_->lookup(text)) return t;
    if (void* item = table_.find(text)) return StringItem::textOf(item);
    auto len = uint32_t(std::strlen(text));
    char* item = take(len + StringItem::kOverhead);
    // An item is a 4-byte length, then the text and its terminator: "abc" stores 3, then four
    // bytes.
    std::memcpy(item, &len, 4);
    std::memcpy(item + 4, text, len + 1);
    table_.insert(item);
    return item + 4;
}

const char* StringPool::copy(const char* text) {
    static const char empty[1] = {0};
    auto len = uint32_t(std::strlen(text));
    if (len == 0) return empty;
    char* p = take(len + 1);
    std::memcpy(p, text, len + 1);
    return p;
}

void StringPool::reset() {
    blocks_.deleteAll();
    current_ = nullptr;
    table_.clear();
}

}  // namespace dbk
