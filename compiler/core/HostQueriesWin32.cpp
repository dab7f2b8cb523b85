// HostQueries on Win32: locale, time zone and module file name from KERNEL32 and USER32.
#ifdef _WIN32

#include <windows.h>

#include <vector>

#include "HostQueries.h"

namespace kavo::HostQueries {

// Asks the system for locale, time-zone and module-path texts through the ANSI calls (the zone
// name comes as UTF-16 and is narrowed). The queries of localeNames run in order and stop at the
// first failure, so earlier outputs may already be set when it returns false.
bool localeNames(std::string& language, std::string& country, std::string& codePage) {
    LCID lcid = GetUserDefaultLCID();
    auto query = [lcid](LCTYPE type, std::string& out) {
        char buffer[130];
        int n = GetLocaleInfoA(lcid, type, buffer, sizeof buffer);
        if (n <= 0) return false;
        // The count includes the terminating null: "English" answers 8 and keeps 7 characters.
        out.assign(buffer, static_cast<size_t>(n - 1));
        return true;
    };
    return query(LOCALE_SENGLANGUAGE, language) && query(LOCALE_SENGCOUNTRY, country) &&
           query(LOCALE_IDEFAULTANSICODEPAGE, codePage);
}

bool timeZoneStandardName(std::string& standardName) {
    TIME_ZONE_INFORMATION info{};
    DWORD answer = GetTimeZoneInformation(&info);
    if (answer == 0 || answer == TIME_ZONE_ID_INVALID) return false;
    standardName.clear();
    // The array holds 32 units; the bound ends the loop when no null is among them.
    for (size_t i = 0; i < 32 && info.StandardName[i] != 0; ++i) {
        standardName.push_back(static_cast<char>(info.StandardName[i] & 0xFF));
    }
    return true;
}

std::optional<std::string> modulePath() {
    // Grow the buffer until the whole path fits.
    std::vector<char> buffer(132);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        // A cut-off path answers the buffer's full size, so a smaller count proves it complete.
        // Sizes double from 132 up to 67584, then the search gives up.
        if (n < buffer.size()) return std::string(buffer.data(), n);
        if (buffer.size() >= 65536) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

size_t previousChar(const std::string& path, size_t pos) {
    const char* start = path.c_str();
    return static_cast<size_t>(CharPrevA(start, start + pos) - start);
}

}  // namespace kavo::HostQueries

#endif
