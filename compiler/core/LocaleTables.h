// LocaleTables: Windows language, country and time-zone names to language, region, encoding and
// zone IDs.
#pragma once

#include <optional>
#include <string>

namespace kavo {

struct LocaleValues {
    std::string language;
    std::optional<std::string> region;
    std::string encoding;
};

class LocaleTables {
  public:
    // Language "en", no region, encoding "8859_1": the answer when the system cannot tell.
    static LocaleValues defaults();
    // The values of a locale given as its English language name, country name and code page.
    static LocaleValues resolve(const std::string& languageName, const std::string& countryName,
                                const std::string& codePage);
    // The three-letter ID of a Windows standard time-zone name; "GMT" when the table lacks it.
    static std::string timeZoneId(const std::string& standardName);
};

}  // namespace kavo
