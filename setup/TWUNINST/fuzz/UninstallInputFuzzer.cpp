// libFuzzer target: the uninstaller's readers of outside text (command line and UseCount).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UninstallCommand.h"
#include "UseCount.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    long count = twuninst::parseUseCount(text);
    if (count > 999999999 || count < -999999999) std::abort();
    std::string quoted = twuninst::quoteProgramPath(text);
    // Quoting adds at most two quotes and drops only leading blanks.
    if (quoted.size() > text.size() + 2) std::abort();
    return 0;
}
