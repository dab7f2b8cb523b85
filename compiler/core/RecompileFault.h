// RecompileFault: a compile on demand reported errors; ends the phase loop.
#pragma once

#include <stdexcept>

namespace kavo {

class RecompileFault : public std::runtime_error {
  public:
    RecompileFault() : std::runtime_error("") {}
};

}  // namespace kavo
