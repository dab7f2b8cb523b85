// Tests of the locale and time-zone tables, and of the values Wine's locales give under LANG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "LocaleTables.h"
#include "RuntimeProperties.h"

namespace kavo {
namespace {

struct LocaleCase {
    const char* language;
    const char* country;
    const char* codePage;
    const char* expectLanguage;
    std::optional<std::string> expectRegion;
    const char* expectEncoding;
};

TEST(LocaleTables, ResolvesWindowsNames) {
    const LocaleCase cases[] = {
        {"German", "Austria", "1252", "de", "AT", "8859_1"},    // no "de" row in the encoding table
        {"Chinese", "Taiwan", "950", "zh", "TW", "Big5"},       // exact zh_TW row
        {"Chinese", "Singapore", "936", "zh", "SG", "GB2312"},  // the language row
        {"Korean", "Korea", "949", "ko", "KO", "KSC5601"},
        {"Spanish", "Argentina", "1252", "es", "Argentina", "8859_1"},  // unknown country kept
        {"Klingon", "Qo'noS", "1252", "en", std::nullopt, "8859_1"},    // unknown language
        {"JAPANESE", "JAPAN", "932", "ja", "JP", "SJIS"},               // case is ignored
        {"English", "United States", "1252", "en", "US", "8859_1"},
        {"Russian", "Russia", "1251", "ru", "RU", "Cp1251"},
        {"German", "", "1252", "de", std::nullopt, "8859_1"},  // no country
        {"Czech", "Czech", "1250", "cs", "CZ", "Cp1250"},
        {"English", "U.A.E.", "1252", "en", "U", "8859_1"},  // cut at the first "."
    };
    for (const auto& c : cases) {
        LocaleValues v = LocaleTables::resolve(c.language, c.country, c.codePage);
        EXPECT_EQ(v.language, c.expectLanguage) << c.language << "_" << c.country;
        EXPECT_EQ(v.region, c.expectRegion) << c.language << "_" << c.country;
        EXPECT_EQ(v.encoding, c.expectEncoding) << c.language << "_" << c.country;
    }
}

TEST(LocaleTables, TimeZoneIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"GMT Standard Time", "GMT"},
        {"Pacific Standard Time", "PST"},
        {"Azores Standard Time", "CAT"},
        {"Tokyo Standard Time", "JST"},
        {"W. Europe Standard Time", "GMT"},
        {"pacific standard time", "GMT"},  // exact match only
        {"", "GMT"},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(LocaleTables::timeZoneId(name), id) << name;
}

// The host's own answer. Natively (no Windows locale) and in a plain Wine prefix with an
// English locale this is "en"; the CTest cases that run this program under Wine with LANG set
// name the expected values in KAVO_EXPECT_LOCALE as "language,region,encoding".
TEST(LocaleTables, HostLocale) {
    const char* expect = std::getenv("KAVO_EXPECT_LOCALE");
    if (expect == nullptr) {
#ifndef _WIN32
        EXPECT_EQ(RuntimeProperties::userLanguage(), "en");
        EXPECT_EQ(RuntimeProperties::userRegion(), std::nullopt);
        EXPECT_EQ(RuntimeProperties::fileEncoding(), "8859_1");
        EXPECT_EQ(RuntimeProperties::userTimezone(), "GMT");
#endif
        return;
    }
    std::string got = RuntimeProperties::userLanguage() + "," +
                      RuntimeProperties::userRegion().value_or("") + "," +
                      RuntimeProperties::fileEncoding();
    EXPECT_EQ(got, expect);
    EXPECT_EQ(RuntimeProperties::systemProperty(u"user.language"),
              RuntimeProperties::userLanguage());
    EXPECT_EQ(RuntimeProperties::systemProperty(u"file.encoding"),
              RuntimeProperties::fileEncoding());
}

// The time zone's ID under Wine, which derives the Windows zone from TZ; set by the CTest cases.
// A zone without daylight-saving rules answers "GMT" whatever its name.
TEST(LocaleTables, HostTimezone) {
    const char* expect = std::getenv("KAVO_EXPECT_TIMEZONE");
    if (expect == nullptr) return;
    EXPECT_EQ(RuntimeProperties::userTimezone(), expect);
    EXPECT_EQ(RuntimeProperties::systemProperty(u"user.timezone"), expect);
}

}  // namespace
}  // namespace kavo
