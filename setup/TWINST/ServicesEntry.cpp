// The TCP/IP services-file line of the server and where it goes in an existing file.
#include "ServicesEntry.h"

namespace twinst {

namespace {

constexpr char kCtrlZ = '\x1a';

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Appends text left-aligned in width columns; longer text is never cut.
void appendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    // The size test also guards the subtraction, which is unsigned and would wrap to a huge count
    // for longer text.
    if (text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace

std::optional<std::string> formatServicesLine(std::string_view service, int port,
                                              std::string_view protocol, const char* aliases,
                                              const char* comment) {
    if (hasLineBreak(service) || hasLineBreak(protocol) || (aliases && hasLineBreak(aliases)) ||
        (comment && hasLineBreak(comment)))
        return std::nullopt;
    std::string line;
    appendPadded(line, service, 16);
    std::string number = std::to_string(port);
    // Right-aligns the port in five columns: 7 gets four blanks, -1 gets three and 123456 none.
    if (number.size() < 5) line.append(5 - number.size(), ' ');
    line += number;
    line += '/';
    appendPadded(line, protocol, 7);
    // An empty string differs from null: it still adds 14 blanks here, and an empty comment still
    // adds "# ".
    if (aliases) appendPadded(line, aliases, 14);
    if (comment) {
        line += "# ";
        line += comment;
    }
    line += '\n';
    return line;
}

AppendPlan planServicesAppend(std::string_view fileBytes, std::string_view line) {
    // Only Ctrl-Z characters at the very end are stepped over; one with text after it stays where
    // it is.
    std::size_t end = fileBytes.size();
    while (end > 0 && fileBytes[end - 1] == kCtrlZ) --end;
    AppendPlan plan{end, {}};
    if (end == 0 || fileBytes[end - 1] != '\n') plan.bytes += "\r\n";
    for (char c : line) {
        if (c == '\n') plan.bytes += '\r';
        plan.bytes += c;
    }
    // Writing at offset overwrites the old Ctrl-Z characters, so they have to be part of the bytes
    // to survive.
    plan.bytes.append(fileBytes.substr(end));
    return plan;
}

}  // namespace twinst
