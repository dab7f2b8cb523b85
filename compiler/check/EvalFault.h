// EvalFault: an error in a debugger expression or in the source it is evaluated in.
#pragma once

#include <stdexcept>
#include <string>

namespace kavo {

class EvalFault : public std::runtime_error {
  public:
    explicit EvalFault(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace kavo
