// The removal command that the uninstaller starts, with its program path quoted.
#include "UninstallCommand.h"

namespace twuninst {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the program path at the start of text.
std::size_t programLength(std::string_view text) {
    constexpr std::string_view kExe = ".exe";
    for (std::size_t i = 0; i + kExe.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < kExe.size() && lower(text[i + k]) == kExe[k]) ++k;
        std::size_t end = i + kExe.size();
        if (k == kExe.size() && (end == text.size() || isBlank(text[end]))) return end;
    }
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end])) ++end;
    return end;
}

}  // namespace

std::string quoteProgramPath(std::string_view commandLine) {
    std::size_t start = 0;
    while (start < commandLine.size() && isBlank(commandLine[start])) ++start;
    std::string_view text = commandLine.substr(start);
    if (text.empty() || text.front() == '"') return std::string(text);
    std::size_t length = programLength(text);
    std::string quoted = "\"";
    quoted.append(text.substr(0, length));
    quoted += '"';
    quoted.append(text.substr(length));
    return quoted;
}

}  // namespace twuninst
