// IErrorReporter: the diagnostics sink that Diagnostics hands every finished message to.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace kavo {

class CompilerMessage;
class IStoreEntry;
using StoreRef = std::shared_ptr<IStoreEntry>;

class IErrorReporter {
  public:
    virtual ~IErrorReporter() = default;
    // Console bytes with no line end, and with one line feed.
    virtual void print(std::string_view text) = 0;
    virtual void println(std::string_view text) = 0;
    // One error or warning; the source may be null and the position 0 (unknown).
    virtual void error(const StoreRef& source, int32_t position,
                       const CompilerMessage& message) = 0;
    virtual void warning(const StoreRef& source, int32_t position,
                         const CompilerMessage& message) = 0;
    virtual int32_t errorCount() = 0;
    virtual int32_t warningCount() = 0;
};

}  // namespace kavo
