// SymbolNameRegistry: the names (and Java symbols) given to BE.genSym, by the handle it returned,
// for the trace and the VMT file check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kavo {

class Symbol;

class SymbolNameRegistry {
  public:
    // Registers (or replaces) the name bytes and the Java symbol (may be null) of a handle.
    static void enter(int32_t handle, std::string_view name, Symbol* javaSymbol);
    // The registered name, or none when the handle has none (valid until the next enter).
    static std::optional<std::string_view> find(int32_t handle);
    // The registered Java symbol, or null.
    static Symbol* javaSymbol(int32_t handle);
    // Forgets every name (after each class compilation: its handles are not used again).
    static void clear();
    static size_t size();

  private:
    // A name's bytes in the byte store; registered when length >= 0.
    struct Entry {
        uint32_t offset = 0;
        int32_t length = -1;
        Symbol* javaSymbol = nullptr;
    };
    // Handles come close together from the code generator: entries by distance from the first
    // handle of the compilation, in a vector (others, far off, in a hash table), and the names'
    // bytes in one store, so that a compilation's thousands of symbols cost no allocation each.
    static constexpr int64_t kDenseSpan = int64_t{1} << 22;
    struct Table {
        bool started = false;
        int32_t base = 0;
        size_t count = 0;
        std::vector<Entry> dense;
        std::unordered_map<int32_t, Entry> sparse;
        std::string bytes;
    };
    static Table& table();
    static Entry* slot(int32_t handle, bool make);
};

}  // namespace kavo
