// RunEndFault: a phase ends the whole run at once: the command line prints the fault's text and
// ends with its status, without totals.
#pragma once

#include <stdexcept>
#include <string>

namespace kavo {

class RunEndFault : public std::runtime_error {
  public:
    RunEndFault(const std::string& text, int status) : std::runtime_error(text), status(status) {}
    int status;
};

}  // namespace kavo
