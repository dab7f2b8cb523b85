// SymbolNameRegistry: the names (and Java symbols) given to BE.genSym, by the handle it returned,
// for the trace and the VMT file check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kavo {

class Symbol;

class SymbolNameRegistry {
  public:
    // Registers (or replaces) the name bytes and the Java symbol (may be null) of a handle.
    static void enter(int32_t handle, std::string_view name, Symbol* javaSymbol);
    // The registered name, or null when the handle has none.
    static const std::string* find(int32_t handle);
    // The registered Java symbol, or null.
    static Symbol* javaSymbol(int32_t handle);
    // Forgets every name (after each class compilation: its handles are not used again).
    static void clear();
    static size_t size();

  private:
    struct Entry {
        std::string name;
        Symbol* javaSymbol = nullptr;
    };
    static std::unordered_map<int32_t, Entry>& table();
};

}  // namespace kavo
