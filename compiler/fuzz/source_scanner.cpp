// Fuzz target: the scanner over arbitrary source bytes, raw or decoded as UTF8 or Cp1252.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "CompilerMessage.h"
#include "CompilerStartup.h"
#include "Diagnostics.h"
#include "IErrorReporter.h"
#include "IOFault.h"
#include "SourceScanner.h"

namespace {

class CountingReporter : public kavo::IErrorReporter {
  public:
    int errors = 0;
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const kavo::StoreRef&, int32_t, const kavo::CompilerMessage&) override { ++errors; }
    void warning(const kavo::StoreRef&, int32_t, const kavo::CompilerMessage&) override {}
    int32_t errorCount() override { return 0; }  // never reaches the limit: every error is seen
    int32_t warningCount() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CountingReporter* reporter = [] {
        kavo::CompilerStartup::initStatics();
        return new CountingReporter();
    }();
    kavo::Diagnostics::setReporter(reporter);
    // The first byte picks the source encoding.
    std::optional<std::string> encoding;
    if (size > 0 && data[0] == 1) encoding = "UTF8";
    if (size > 0 && data[0] == 2) encoding = "Cp1252";
    try {
        kavo::SourceScanner s(data, size, encoding);
        // Every call consumes input or ends it: more tokens than bytes means the scanner hangs.
        size_t budget = 6 * size + 16;
        while (s.token != kavo::Tokens::kEndOfInput) {
            if (budget-- == 0) std::abort();
            if (s.pos <= 0 || (s.pos & 1023) == 0) std::abort();
            s.afterUnaryMinus = s.token == kavo::Tokens::kMinus;
            s.nextToken();
        }
    } catch (const kavo::IOFault&) {
        // A malformed byte sequence in the chosen encoding: reported as message 112 by the driver.
    }
    return 0;
}
