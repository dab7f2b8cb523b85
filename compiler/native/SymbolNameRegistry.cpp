// SymbolNameRegistry: handle to name bytes, dense by distance from the compilation's first handle.
#include "SymbolNameRegistry.h"

#include <algorithm>

namespace kavo {

// Keeps the name bytes and Java symbol of each registered handle in one table shared by all
// methods. slot finds or makes the entry, enter appends the bytes to a common store, and find
// returns a view into it. The first handle entered after clear becomes the base for the dense
// vector.
SymbolNameRegistry::Table& SymbolNameRegistry::table() {
    static Table names;
    return names;
}

SymbolNameRegistry::Entry* SymbolNameRegistry::slot(int32_t handle, bool make) {
    Table& t = table();
    if (!t.started) {
        if (!make) return nullptr;
        t.started = true;
        t.base = handle;
    }
    // Computed in 64 bits because the difference of two handles can overflow 32. With base 1000,
    // handle 1003 gets index 3, while 990 lies below the base and goes to the hash table.
    int64_t distance = int64_t{handle} - t.base;
    if (distance >= 0 && distance < kDenseSpan) {
        auto index = static_cast<size_t>(distance);
        if (index >= t.dense.size()) {
            if (!make) return nullptr;
            // At least doubles, so rising handles do not cause a resize each time.
            t.dense.resize(std::max(index + 1, t.dense.size() * 2));
        }
        return &t.dense[index];
    }
    if (make) return &t.sparse[handle];
    auto it = t.sparse.find(handle);
    return it == t.sparse.end() ? nullptr : &it->second;
}

void SymbolNameRegistry::enter(int32_t handle, std::string_view name, Symbol* javaSymbol) {
    Table& t = table();
    Entry* e = slot(handle, true);
    // A replaced name is not counted again; its old bytes stay in the store until clear.
    if (e->length < 0) ++t.count;
    e->offset = static_cast<uint32_t>(t.bytes.size());
    e->length = static_cast<int32_t>(name.size());
    e->javaSymbol = javaSymbol;
    t.bytes.append(name);
}

std::optional<std::string_view> SymbolNameRegistry::find(int32_t handle) {
    const Entry* e = slot(handle, false);
    if (e == nullptr || e->length < 0) return std::nullopt;
    return std::string_view(table().bytes).substr(e->offset, static_cast<size_t>(e->length));
}

Symbol* SymbolNameRegistry::javaSymbol(int32_t handle) {
    const Entry* e = slot(handle, false);
    return e == nullptr || e->length < 0 ? nullptr : e->javaSymbol;
}

void SymbolNameRegistry::clear() {
    Table& t = table();
    // The vector and the byte store keep their capacity for the next compilation.
    t.dense.assign(t.dense.size(), Entry());
    t.sparse.clear();
    t.bytes.clear();
    t.count = 0;
    t.started = false;
}

size_t SymbolNameRegistry::size() {
    return table().count;
}

}  // namespace kavo
