// What a module's DWARF says about data: the C types, the globals, and each function's frame
// base, parameters, locals and nested lexical blocks, with their location expressions.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CType.h"
#include "DwarfInfo.h"

namespace xtal {

struct Variable {
    std::string name;
    const CType* type = nullptr;
    const uint8_t* location = nullptr;  // a location expression; none for an optimised-out one
    size_t locationLen = 0;
    bool isParameter = false;
    bool hasConst = false;  // DW_AT_const_value instead of a location
    int64_t constValue = 0;
};

// A lexical block (or a function's body): its code ranges, variables and inner blocks.
struct Block {
    uint32_t low = 0, high = 0;  // [low, high); 0, 0 for a block without its own range
    std::vector<Variable> variables;
    std::vector<Block> blocks;
};

struct FunctionScope {
    std::string name;
    uint32_t low = 0, high = 0;
    const CType* returnType = nullptr;  // none for void
    const uint8_t* frameBase = nullptr;
    size_t frameBaseLen = 0;
    Block body;  // parameters and top-level locals in body.variables
};

class DebugVariables {
  public:
    // Reads the unit's types, globals and functions; delta relocates its addresses.
    void readUnit(DwarfInfo& info, const DwarfUnit& unit, int32_t delta);

    // The innermost function holding address, or none.
    const FunctionScope* functionAt(uint32_t address) const;
    // The function named name, or none.
    const FunctionScope* function(const std::string& name) const;
    // A global (external or file-static) by name; the first one read wins.
    const Variable* global(const std::string& name) const;
    // A type by its C name: "int", "struct point", a typedef's name.
    const CType* typeNamed(const std::string& name) const;
    // The variables visible at address in the function, innermost first (a name in an inner
    // block hides the same name further out).
    std::vector<const Variable*> visibleAt(const FunctionScope& f, uint32_t address) const;

    std::deque<FunctionScope> functions;
    std::map<std::string, Variable> globals;

  private:
    const CType* typeAt(DwarfInfo& info, const DwarfUnit& u, uint64_t offset, int depth);
    void readChildren(DwarfInfo& info, const DwarfUnit& u, ByteReader& r, Block* block,
                      FunctionScope* fn, int depth, int32_t delta);
    Variable makeVariable(DwarfInfo& info, const DwarfUnit& u, const DwarfInfo::Die& d);
    // Skips the children of an entry read just before.
    static bool skipChildren(DwarfInfo& info, const DwarfUnit& u,
                             const std::map<uint64_t, Abbrev>& table, ByteReader& r);

    std::map<uint64_t, std::unique_ptr<CType>> types_;  // by .debug_info offset
    std::map<std::string, const CType*> named_;
    std::map<std::string, size_t> functionIndex_;
};

}  // namespace xtal
