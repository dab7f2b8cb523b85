// The TCP/IP services-file line of the server and where it goes in an existing file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace twinst {

// The line "%-16s%5d/%-7s", then the aliases as "%-14s" and the comment as "# %s" when given,
// ended with a line feed. Answers nothing when a field holds a line break, which would put a
// second line into the file. Null aliases or comment are left out.
std::optional<std::string> formatServicesLine(std::string_view service, int port,
                                              std::string_view protocol, const char* aliases,
                                              const char* comment);

// What to write to append a line to a services file: the bytes go at offset, which is the file's
// end or, when the file ends in Ctrl-Z, the first of those Ctrl-Z characters (they are written
// again after the line, so readers that stop at Ctrl-Z see the line). A line feed comes first
// when the text before that point does not end in one (also when it is empty). Every line feed
// of the line is written as CR LF, as a text-mode write does.
struct AppendPlan {
    std::size_t offset;
    std::string bytes;
};
AppendPlan planServicesAppend(std::string_view fileBytes, std::string_view line);

}  // namespace twinst
