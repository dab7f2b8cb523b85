// libFuzzer target: the zip reader (end record search, central directory, local headers,
// inflation).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "IOFault.h"
#include "ZipEntryFile.h"
#include "ZipStore.h"

using namespace kavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The store reads an archive file: give it the input as one.
    static const std::string path = "/tmp/kavo-zip-fuzz-" + std::to_string(getpid()) + ".zip";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    auto store = ZipStore::make(path);
    if (auto names = store->list()) {
        for (const auto& n : *names) store->lookup(n);
    }
    for (const auto& name : store->entryNames()) {
        auto entry = std::make_shared<ZipEntryFile>(store, name);
        entry->timeStamp();
        entry->isDirectory();
        try {
            entry->readAll();
            uint8_t small[16];
            entry->read(small);
        } catch (const IOFault&) {
        }
    }
    return 0;
}
