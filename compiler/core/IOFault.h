// IOFault and its kinds: the I/O failures of stores and source decoding, each with a short text.
#pragma once

#include <stdexcept>
#include <string>

namespace kavo {

// A failure of reading or writing a store entry ("read error", "zip file is corrupted", ...).
class IOFault : public std::runtime_error {
  public:
    explicit IOFault(const std::string& text) : std::runtime_error(text) {}
};

// Source bytes that the named encoding cannot decode (malformed or unmappable input).
class MalformedInputFault : public IOFault {
  public:
    explicit MalformedInputFault(const std::string& text) : IOFault(text) {}
};

// An encoding name that no converter serves.
class UnsupportedEncodingFault : public IOFault {
  public:
    explicit UnsupportedEncodingFault(const std::string& name) : IOFault(name) {}
};

}  // namespace kavo
