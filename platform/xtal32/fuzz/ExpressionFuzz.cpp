// Fuzzes the expression parser and evaluator with arbitrary texts, names and registers known.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Expression.h"

namespace {
class Scope : public xtal::ExprScope {
  public:
    bool reg(const std::string& n, uint32_t& v) override { return v = uint32_t(n.size()), n == "eax"; }
    bool name(const std::string& n, int32_t& v) override { return v = -int32_t(n.size()), n.size() < 4; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scope s;
    xtal::evaluateExpression(std::string(reinterpret_cast<const char*>(data), size), s);
    return 0;
}
