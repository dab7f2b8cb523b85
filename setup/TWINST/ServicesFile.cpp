// TWAddIPServicesEntry: appends the server's line to a services file.
#include <cstdio>
#include <string>

#include "ServicesEntry.h"
#include "TWINST.h"

namespace {

// Reads the whole of an open file; services files are a few kilobytes.
bool readAll(FILE* file, std::string& bytes) {
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    return !std::ferror(file);
}

}  // namespace

extern "C" int WINAPI TWAddIPServicesEntry(const char* path, const char* service, int port,
                                           const char* protocol, const char* aliases,
                                           const char* comment) {
    if (!path || !service || !*service || !protocol || !*protocol) return TW_BAD_ARGUMENTS;
    auto line = twinst::formatServicesLine(service, port, protocol, aliases, comment);
    if (!line) return TW_BAD_ARGUMENTS;
    // Binary mode: the plan holds the CR LF line ends itself, and the file's own bytes before
    // the insertion point are never rewritten.
    FILE* file = std::fopen(path, "r+b");
    if (!file) return TW_CANNOT_OPEN;
    std::string bytes;
    bool ok = readAll(file, bytes);
    if (ok) {
        twinst::AppendPlan plan = twinst::planServicesAppend(bytes, *line);
        ok = std::fseek(file, static_cast<long>(plan.offset), SEEK_SET) == 0 &&
             std::fwrite(plan.bytes.data(), 1, plan.bytes.size(), file) == plan.bytes.size();
    }
    ok = std::fclose(file) == 0 && ok;
    return ok ? TW_OK : TW_CANNOT_OPEN;
}
