// JavaInternalError: the failure the native code generator and the constant translation raise
// (java.lang.InternalError, without a message); the command line reports it as an internal error.
#pragma once

#include <stdexcept>
#include <string>

namespace kavo {

class JavaInternalError : public std::runtime_error {
  public:
    JavaInternalError() : std::runtime_error("") {}
    explicit JavaInternalError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace kavo
