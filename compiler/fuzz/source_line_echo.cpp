// Fuzz target: the console reporter's echo of a source line and caret over arbitrary source bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CompilerStartup.h"
#include "Console.h"
#include "ErrorReporter.h"
#include "MessageCatalog.h"
#include "SourcePosition.h"
#include "StoreBase.h"

namespace {

// A source whose content is the fuzzer's bytes.
class FuzzSource : public kavo::StoreBase {
  public:
    explicit FuzzSource(kavo::Bytes bytes) : bytes_(std::move(bytes)) {}
    std::string toString() override { return "Fuzz.java"; }
    std::optional<kavo::Bytes> readAll() override { return bytes_; }

  private:
    kavo::Bytes bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        kavo::CompilerStartup::initStatics();
        return true;
    }();
    (void)started;
    if (size < 4) return 0;
    // The first four bytes choose two positions (and the encoding); the rest is the source.
    int32_t first = kavo::SourcePosition::make(data[0] % 64, data[1] % 200);
    int32_t second = kavo::SourcePosition::make(data[2] % 64, data[3] % 200);
    auto source = std::make_shared<FuzzSource>(kavo::Bytes(data + 4, data + size));
    std::string out;
    kavo::Console::captureOutput(&out);
    // The top bits of the first byte choose the source encoding.
    static const char* const encodings[] = {nullptr, "UTF8", "SJIS", "UnicodeLittle"};
    const char* encoding = encodings[data[0] >> 6];
    kavo::ErrorReporter reporter(encoding ? std::optional<std::string>(encoding) : std::nullopt);
    reporter.error(source, first, *kavo::MessageCatalog::m100);
    reporter.warning(source, second, *kavo::MessageCatalog::m550);
    kavo::Console::captureOutput(nullptr);
    return 0;
}
