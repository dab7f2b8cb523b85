// SymbolNameRegistry: the names given to BE.genSym, by the handle it returned, for the trace and
// the VMT file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kavo {

class SymbolNameRegistry {
  public:
    // Registers (or replaces) the name bytes of a handle.
    static void enter(int32_t handle, std::string_view name);
    // The registered name, or null when the handle has none.
    static const std::string* find(int32_t handle);
    // Forgets every name (after each class compilation: its handles are not used again).
    static void clear();
    static size_t size();

  private:
    static std::unordered_map<int32_t, std::string>& table();
};

}  // namespace kavo
