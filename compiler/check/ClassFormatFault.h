// ClassFormatFault: a class file that cannot be read or written, with the text that says why.
#pragma once

#include <string>

#include "IOFault.h"

namespace kavo {

class ClassFormatFault : public IOFault {
  public:
    explicit ClassFormatFault(const std::string& text) : IOFault(text) {}
};

}  // namespace kavo
