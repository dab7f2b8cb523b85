// HostQueries: the raw system calls behind the system properties (one implementation per platform).
#pragma once

#include <optional>
#include <string>

namespace kavo::HostQueries {

// The user default locale's English language name, English country name and default ANSI code
// page; false when any of the three queries fails (always on POSIX hosts).
bool localeNames(std::string& language, std::string& country, std::string& codePage);

// The time zone's standard-time name (each UTF-16 unit narrowed to its low byte, at most 32)
// and whether daylight-saving rules are in force; false when the query fails or answers that
// no rules are in force (always on POSIX hosts).
bool timeZoneStandardName(std::string& standardName);

// The running program's file path; none when it cannot be found.
std::optional<std::string> modulePath();

// The start of the character before `pos` in `path` (double-byte characters respected on Win32).
size_t previousChar(const std::string& path, size_t pos);

}  // namespace kavo::HostQueries
