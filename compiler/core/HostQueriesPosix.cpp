// HostQueries on POSIX hosts: no Windows locale or time-zone names (the defaults apply);
// the program path from /proc/self/exe.
#ifndef _WIN32

#include <unistd.h>

#include <vector>

#include "HostQueries.h"

namespace kavo::HostQueries {

bool localeNames(std::string&, std::string&, std::string&) {
    return false;
}

bool timeZoneStandardName(std::string&) {
    return false;
}

std::optional<std::string> modulePath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) return std::nullopt;
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        if (buffer.size() >= 65536) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

size_t previousChar(const std::string&, size_t pos) {
    return pos == 0 ? 0 : pos - 1;
}

}  // namespace kavo::HostQueries

#endif
