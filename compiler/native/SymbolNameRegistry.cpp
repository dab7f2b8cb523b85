// SymbolNameRegistry: a hash table from handle to name bytes.
#include "SymbolNameRegistry.h"

namespace kavo {

std::unordered_map<int32_t, SymbolNameRegistry::Entry>& SymbolNameRegistry::table() {
    static std::unordered_map<int32_t, Entry> names;
    return names;
}

void SymbolNameRegistry::enter(int32_t handle, std::string_view name, Symbol* javaSymbol) {
    Entry& e = table()[handle];
    e.name.assign(name);
    e.javaSymbol = javaSymbol;
}

const std::string* SymbolNameRegistry::find(int32_t handle) {
    auto& names = table();
    auto it = names.find(handle);
    return it == names.end() ? nullptr : &it->second.name;
}

Symbol* SymbolNameRegistry::javaSymbol(int32_t handle) {
    auto& names = table();
    auto it = names.find(handle);
    return it == names.end() ? nullptr : it->second.javaSymbol;
}

void SymbolNameRegistry::clear() {
    table().clear();
}

size_t SymbolNameRegistry::size() {
    return table().size();
}

}  // namespace kavo
