// Expressions of the stand-in evaluator: a small C subset parsed and evaluated with C's 32-bit
// int arithmetic (wrapping), over names and registers supplied by the caller.
#pragma once
#include <cstdint>
#include <string>

namespace xtal {

// What an expression can name; the defaults know nothing.
class ExprScope {
  public:
    virtual ~ExprScope() = default;
    // A register by name ("eax" .. "eip", "efl"); false when unknown or there are no registers.
    virtual bool reg(const std::string&, uint32_t&) { return false; }
    // A variable's value; false when no such name is in scope.
    virtual bool name(const std::string&, int32_t&) { return false; }
};

struct ExprResult {
    bool ok = false;
    int32_t value = 0;
    std::string text;  // the value as text, or the error
};

ExprResult evaluateExpression(const std::string& text, ExprScope& scope);

}  // namespace xtal
