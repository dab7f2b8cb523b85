// CompilerFault: the compiler's internal-error exception, carrying a short text that names the
// failed step.
#pragma once

#include <stdexcept>
#include <string>

namespace kavo {

class CompilerFault : public std::runtime_error {
  public:
    CompilerFault() : std::runtime_error("") {}
    explicit CompilerFault(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace kavo
