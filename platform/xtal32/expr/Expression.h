// Expressions of the stand-in evaluator: a small C subset over typed values. Integer arithmetic
// is C's on 32-bit int and unsigned int (wrapping, no undefined cases); variables, memory,
// registers and function calls come from the caller's scope.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CType.h"

namespace xtal {

// Where a variable lives.
struct VarRef {
    enum Where { Memory, Register, Constant } where = Memory;
    const CType* type = nullptr;
    uint32_t address = 0;  // Memory
    std::string reg;       // Register: its name ("eax" .. "eip")
    int64_t constant = 0;  // Constant
};

// What an expression can name and reach; the defaults know nothing.
class ExprScope {
  public:
    virtual ~ExprScope() = default;
    // A register by name ("eax" .. "eip", "efl"); false when unknown or there are no registers.
    virtual bool reg(const std::string&, uint32_t&) { return false; }
    virtual bool writeReg(const std::string&, uint32_t) { return false; }
    // A plain int by name, for scopes without types.
    virtual bool name(const std::string&, int32_t&) { return false; }
    // A variable in scope by name.
    virtual bool variable(const std::string&, VarRef&) { return false; }
    // A type by its C name ("int", "struct point", a typedef's name).
    virtual const CType* typeNamed(const std::string&) { return nullptr; }
    virtual bool read(uint32_t, void*, uint32_t) { return false; }
    virtual bool write(uint32_t, const void*, uint32_t) { return false; }
    // A function by name: its address and its return type (none for void).
    virtual bool function(const std::string&, uint32_t&, const CType*&) { return false; }
    // Calls the function at address with the argument words (the first argument first) and
    // answers eax and edx as it left them; false with the reason in err.
    virtual bool call(uint32_t, const std::vector<uint32_t>&, uint32_t&, uint32_t&,
                      std::string& err) {
        err = "function calls are not possible here";
        return false;
    }
    // A name for a code address ("add", "add+0x3"); empty when none is known.
    virtual std::string symbolAt(uint32_t) { return {}; }
};

struct ExprResult {
    bool ok = false;
    int32_t value = 0;      // a scalar result's low 32 bits
    std::string text;       // the value as text, or the error
    std::string typeText;   // the result's type ("int", "struct point")
    bool scalar = false;    // a number or pointer (value holds it), not a struct, union or array
    bool hasAddress = false;      // the result is an object in memory at address
    uint32_t address = 0;
};

ExprResult evaluateExpression(const std::string& text, ExprScope& scope);

// What an inspector shows of a value besides its text: its kind and its parts (a struct's or
// union's members, an array's elements, the object a pointer points to).
struct ExprParts {
    enum Kind : int16_t { Failed = -1, Scalar = 0, Pointer = 1, Record = 2, Array = 3 };
    Kind kind = Failed;
    uint32_t count = 0;              // members, elements, or 1 for a pointer to an object
    std::vector<std::string> names;  // a struct's or union's member names, in order
};

// Evaluates text as evaluateExpression does and describes the value's parts.
ExprResult inspectExpression(const std::string& text, ExprScope& scope, ExprParts& parts);
// The name and the expression of part index of the value of text.
std::string partName(const std::string& text, const ExprParts& parts, uint32_t index);
std::string partExpression(const std::string& text, const ExprParts& parts, uint32_t index);

// The text of the object of type t at address ({x = 1, y = 2} for a struct).
std::string valueText(const CType* t, uint32_t address, ExprScope& scope);

}  // namespace xtal
