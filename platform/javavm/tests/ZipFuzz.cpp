// libFuzzer target: the zip reader must survive any archive bytes.
#include "ZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    javavm::ZipArchive zip(std::vector<uint8_t>(data, data + size));
    if (zip.open()) {
        std::vector<uint8_t> out;
        zip.read("A.class", out);
        zip.read("a/B.class", out);
    }
    return 0;
}
