// Fuzz target: the properties-file reader behind KAVO.properties, over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "RuntimeProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kavo::RuntimeProperties table;
    table.load(std::span<const uint8_t>(data, size));
    (void)table.getLoaded(u"300");
    return 0;
}
