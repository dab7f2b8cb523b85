// LocaleTables: the language, country, encoding and time-zone tables, searched from the top.
#include "LocaleTables.h"

#include <utility>

namespace kavo {

namespace {

// Turns the host's names for language, country and time zone into short codes by scanning constant
// tables of key and value pairs. resolve finds the language first, then the region, and uses the
// two codes together to choose an encoding, so each lookup depends on the one before. Language and
// country names match in either ASCII case, while encoding keys and time-zone names must match
// exactly. Every lookup has a fallback, so callers get a usable answer for unknown names too.
struct Row {
    const char* key;
    const char* value;
};

// Keys are compared byte for byte by timeZoneId, so their case and punctuation matter.
const Row kTimeZones[] = {
    {"GMT Standard Time", "GMT"},
    {"Romance Standard Time", "ECT"},
    {"Egypt Standard Time", "EET"},
    {"Saudi Arabia Standard Time", "EAT"},
    {"Iran Standard Time", "MET"},
    {"Arabian Standard Time", "NET"},
    {"West Asia Standard Time", "PLT"},
    {"India Standard Time", "IST"},
    {"Central Asia Standard Time", "BST"},
    {"Bangkok Standard Time", "VST"},
    {"China Standard Time", "CTT"},
    {"Tokyo Standard Time", "JST"},
    {"Cen. Australia Standard Time", "ACT"},
    {"Sydney Standard Time", "AET"},
    {"Central Pacific Standard Time", "SST"},
    {"New Zealand Standard Time", "NST"},
    {"Samoa Standard Time", "MIT"},
    {"Hawaiian Standard Time", "HST"},
    {"Alaskan Standard Time", "AST"},
    {"Pacific Standard Time", "PST"},
    {"US Mountain Standard Time", "MST"},
    {"Central Standard Time", "CST"},
    {"Eastern Standard Time", "EST"},
    {"Atlantic Standard Time", "PRT"},
    {"Newfoundland Standard Time", "CNT"},
    {"SA Eastern Standard Time", "AGT"},
    {"E. South America Standard Time", "BET"},
    {"Azores Standard Time", "CAT"},
};

// Language names as Windows reports them, lower case, to ISO 639 codes.
const Row kLanguages[] = {
    {"arabic", "ar"},
    {"belorussian", "be"},
    {"bulgarian", "bg"},
    {"catalan", "ca"},
    {"csy", "cs"},
    {"czech", "cs"},
    {"dan", "da"},
    {"danish", "da"},
    {"dea", "de"},
    {"des", "de"},
    {"deu", "de"},
    {"german", "de"},
    {"german-austrian", "de"},
    {"german-swiss", "de"},
    {"swiss", "de"},
    {"ell", "el"},
    {"greek", "el"},
    {"american", "en"},
    {"american english", "en"},
    {"american-english", "en"},
    {"australian", "en"},
    {"canadian", "en"},
    {"ena", "en"},
    {"enc", "en"},
    {"eng", "en"},
    {"english", "en"},
    {"english-american", "en"},
    {"english-aus", "en"},
    {"english-can", "en"},
    {"english-nz", "en"},
    {"english-uk", "en"},
    {"english-us", "en"},
    {"english-usa", "en"},
    {"enu", "en"},
    {"enz", "en"},
    {"uk", "en"},
    {"us", "en"},
    {"usa", "en"},
    {"esm", "es"},
    {"esn", "es"},
    {"esp", "es"},
    {"spanish", "es"},
    {"spanish-mexican", "es"},
    {"spanish-modern", "es"},
    {"estonian", "et"},
    {"fin", "fi"},
    {"finnish", "fi"},
    {"fra", "fr"},
    {"frb", "fr"},
    {"frc", "fr"},
    {"french", "fr"},
    {"french-belgian", "fr"},
    {"french-canadian", "fr"},
    {"french-swiss", "fr"},
    {"hebrew", "he"},
    {"croatian", "hr"},
    {"hun", "hu"},
    {"hungarian", "hu"},
    {"icelandic", "is"},
    {"isl", "is"},
    {"ita", "it"},
    {"italian", "it"},
    {"italian-swiss", "it"},
    {"its", "it"},
    {"japanese", "ja"},
    {"jpn", "ja"},
    {"kor", "ko"},
    {"korean", "ko"},
    {"lithuanian", "lt"},
    {"latvian", "lv"},
    {"macedonian", "mk"},
    {"belgian", "nl"},
    {"dutch", "nl"},
    {"dutch-belgian", "nl"},
    {"nlb", "nl"},
    {"nld", "nl"},
    {"non", "no"},
    {"nor", "no"},
    {"norwegian", "no"},
    {"norwegian-bokmal", "no"},
    {"norwegian-nynorsk", "no"},
    {"plk", "pl"},
    {"polish", "pl"},
    {"portuguese", "pt"},
    {"portuguese-brazilian", "pt"},
    {"ptb", "pt"},
    {"ptg", "pt"},
    {"romanian", "ro"},
    {"rus", "ru"},
    {"russian", "ru"},
    {"sky", "sk"},
    {"slovak", "sk"},
    {"slovene", "sl"},
    {"albanian", "sq"},
    {"serbian", "sr"},
    {"sve", "sv"},
    {"swedish", "sv"},
    {"trk", "tr"},
    {"turkish", "tr"},
    {"chinese", "zh"},
    {"chinese(prc)", "zh"},
    {"chinese(taiwan)", "zh"},
    {"chinese-simplified", "zh"},
    {"chinese-traditional", "zh"},
    {"chs", "zh"},
    {"cht", "zh"},
};

// Country names, lower case, to region codes (Korea is KO).
const Row kCountries[] = {
    {"austria", "AT"},
    {"aus", "AU"},
    {"australia", "AU"},
    {"bel", "BE"},
    {"belgium", "BE"},
    {"bra", "BR"},
    {"brazil", "BR"},
    {"can", "CA"},
    {"canada", "CA"},
    {"cze", "CZ"},
    {"czech", "CZ"},
    {"denmark", "DK"},
    {"dnk", "DK"},
    {"fin", "FI"},
    {"finland", "FI"},
    {"fra", "FR"},
    {"france", "FR"},
    {"deu", "DE"},
    {"germany", "DE"},
    {"grc", "GR"},
    {"greece", "GR"},
    {"hkg", "HK"},
    {"hong kong", "HK"},
    {"hong-kong", "HK"},
    {"hun", "HU"},
    {"hungary", "HU"},
    {"iceland", "IS"},
    {"isl", "IS"},
    {"ireland", "IE"},
    {"irl", "IE"},
    {"ita", "IT"},
    {"italy", "IT"},
    {"japan", "JP"},
    {"jpn", "JP"},
    {"mex", "MX"},
    {"mexico", "MX"},
    {"nld", "NL"},
    {"holland", "NL"},
    {"netherlands", "NL"},
    {"new zealand", "NZ"},
    {"new-zealand", "NZ"},
    {"nz", "NZ"},
    {"nzl", "NZ"},
    {"nor", "NO"},
    {"norway", "NO"},
    {"china", "CN"},
    {"chn", "CN"},
    {"pr china", "CN"},
    {"pr-china", "CN"},
    {"people's republic of china", "CN"},
    {"pol", "PL"},
    {"poland", "PL"},
    {"prt", "PT"},
    {"portugal", "PT"},
    {"rus", "RU"},
    {"russia", "RU"},
    {"sgp", "SG"},
    {"singapore", "SG"},
    {"svk", "SK"},
    {"slovak", "SK"},
    {"kor", "KO"},
    {"korea", "KO"},
    {"south korea", "KO"},
    {"south-korea", "KO"},
    {"esp", "ES"},
    {"spain", "ES"},
    {"swe", "SE"},
    {"sweden", "SE"},
    {"che", "CH"},
    {"switzerland", "CH"},
    {"taiwan", "TW"},
    {"twn", "TW"},
    {"tur", "TR"},
    {"turkey", "TR"},
    {"britain", "GB"},
    {"england", "GB"},
    {"gbr", "GB"},
    {"great britain", "GB"},
    {"uk", "GB"},
    {"united kingdom", "GB"},
    {"united-kingdom", "GB"},
    {"america", "US"},
    {"united states", "US"},
    {"united-states", "US"},
    {"us", "US"},
    {"usa", "US"},
};

// Keys are language codes, or a language and region joined by an underscore, in the exact form
// that resolve builds. This is a different key space from kLanguages, where "uk" is a name that
// gives "en". Languages with no row, such as "de" and "fr", end up with 8859_1.
const Row kEncodings[] = {
    {"ar", "Cp1256"}, {"be", "Cp1251"}, {"bg", "Cp1251"}, {"cs", "Cp1250"}, {"el", "Cp1253"},
    {"et", "Cp1257"}, {"he", "Cp1255"}, {"hu", "Cp1250"}, {"ja", "SJIS"},   {"ko", "KSC5601"},
    {"lt", "Cp1257"}, {"lv", "Cp1257"}, {"mk", "Cp1251"}, {"pl", "Cp1250"}, {"ro", "Cp1250"},
    {"ru", "Cp1251"}, {"sh", "Cp1250"}, {"sk", "Cp1250"}, {"sl", "Cp1250"}, {"sq", "Cp1250"},
    {"sr", "Cp1251"}, {"tr", "Cp1254"}, {"uk", "Cp1251"}, {"zh", "GB2312"}, {"zh_TW", "Big5"},
};

// Compares a whole string with a null-terminated key, folding only A to Z, so the result does not
// depend on the process locale; other bytes must be identical.
bool equalsIgnoreCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        // The key ended first, so reading on would run past its terminator.
        if (b[i] == 0) return false;
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // The text is used up; they are equal only if the key ends here too, so "en" does not match
    // "eng".
    return b[i] == 0;
}

// The first matching row wins, and null means no match. The answer points at a string literal, so
// it stays valid for the whole run.
template <size_t N>
const char* findIgnoreCase(const Row (&table)[N], const std::string& key) {
    for (const Row& row : table) {
        if (equalsIgnoreCase(key, row.key)) return row.value;
    }
    return nullptr;
}

}  // namespace

LocaleValues LocaleTables::defaults() {
    return LocaleValues{"en", std::nullopt, "8859_1"};
}

// For "Chinese", "Taiwan" and "950" the text is "Chinese_Taiwan.950", which gives "zh", "TW" and,
// through the key "zh_TW", Big5. With "China" the key "zh_CN" has no row, so the row for "zh"
// gives GB2312.
LocaleValues LocaleTables::resolve(const std::string& languageName, const std::string& countryName,
                                   const std::string& codePage) {
    // The system's text is "language_country.codepage"; split it the way it was joined.
    std::string text = languageName + "_" + countryName + "." + codePage;
    // The joined text has at least one underscore, so the search succeeds; the first one counts,
    // even if it lies inside the language name.
    size_t underscore = text.find('_');
    std::string language = text.substr(0, underscore);
    std::string rest = text.substr(underscore + 1);
    // The joining dot comes after the underscore, so one is always found; a dot within the country
    // name would end the name early.
    rest = rest.substr(0, rest.find('.'));

    const char* code = findIgnoreCase(kLanguages, language);
    // An unknown language discards the country as well, even one that kCountries lists.
    if (code == nullptr) return defaults();
    LocaleValues values{code, std::nullopt, ""};
    if (!rest.empty()) {
        const char* region = findIgnoreCase(kCountries, rest);
        // A country without a row is kept as the host spelled it: "Spanish" and "Peru" give the
        // region "Peru". An empty country leaves the region unset.
        values.region = region != nullptr ? std::string(region) : rest;
    }
    std::string key = values.region ? values.language + "_" + *values.region : values.language;
    const char* languageRow = nullptr;
    // One pass looks for the exact key and also remembers the row of the bare language. An exact
    // match returns at once and overrides the remembered row, so "zh_TW" may stand after "zh" in
    // the table.
    for (const Row& row : kEncodings) {
        if (key == row.key) {
            values.encoding = row.value;
            return values;
        }
        // Reached only when the row is not the exact key; without a region the key is the language
        // itself, so its row has already returned above.
        if (languageRow == nullptr && values.language == row.key) languageRow = row.value;
    }
    values.encoding = languageRow != nullptr ? languageRow : "8859_1";
    return values;
}

// "Tokyo Standard Time" gives "JST", but the same name in lower case matches no row.
std::string LocaleTables::timeZoneId(const std::string& standardName) {
    for (const Row& row : kTimeZones) {
        if (standardName == row.key) return row.value;
    }
    // Unlisted names, the empty one included, are answered with GMT rather than an error.
    return "GMT";
}

}  // namespace kavo
