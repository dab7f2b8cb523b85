// RuntimeProperties: computed system properties, cached locale values and the properties reader.
#include "RuntimeProperties.h"

#include "Console.h"
#include "HostQueries.h"
#include "HostSystem.h"
#include "LocaleTables.h"

namespace kavo {

namespace {

// Answers property lookups from two sources: a fixed set of keys worked out from the environment
// and the host, and a table parsed from properties text. A computed key hides a loaded one of the
// same name, even when it has no value. Locale and time-zone answers are cached at first use and
// shared by the whole process. Both load overloads feed one parser byte by byte, and only the
// first load of an instance fills its table.
std::optional<LocaleValues> cachedLocale;
std::optional<std::string> cachedTimezone;
RuntimeProperties* systemInstance = nullptr;

// A failed host query caches the defaults as well, so the host is asked only once.
const LocaleValues& locale() {
    if (!cachedLocale) {
        std::string language, country, codePage;
        cachedLocale = HostQueries::localeNames(language, country, codePage)
                           ? LocaleTables::resolve(language, country, codePage)
                           : LocaleTables::defaults();
    }
    return *cachedLocale;
}

std::string javaHome() {
    auto home = HostSystem::environment("JAVA_HOME");
    return home ? *home : RuntimeProperties::fileSeparator() + "java";
}

std::optional<std::string> computed(std::u16string_view key) {
    const std::string sep = RuntimeProperties::fileSeparator();
    const std::string pathSep = RuntimeProperties::pathSeparator();
    if (key == u"java.home") return javaHome();
    // With JAVA_HOME=/jdk, no CLASSPATH and the separators "/" and ":", this gives
    // ".:/jdk/classes:/jdk/lib/classes.zip".
    if (key == u"java.class.path") {
        auto cp = HostSystem::environment("CLASSPATH");
        std::string h = javaHome();
        return (cp ? *cp : std::string(".")) + pathSep + h + sep + "classes" + pathSep + h + sep +
               "lib" + sep + "classes.zip";
    }
    if (key == u"file.separator") return sep;
    if (key == u"path.separator") return pathSep;
    if (key == u"line.separator") return std::string("\n");
    if (key == u"user.dir") return std::string(".");
    if (key == u"user.language") return RuntimeProperties::userLanguage();
    if (key == u"user.region") return RuntimeProperties::userRegion();
    if (key == u"file.encoding") return RuntimeProperties::fileEncoding();
    if (key == u"file.encoding.pkg") return RuntimeProperties::fileEncodingPkg();
    if (key == u"user.timezone") return RuntimeProperties::userTimezone();
    if (key == u"pravonix.home") {
        auto home = HostSystem::environment("PRAVONIX_HOME");
        return home ? *home : RuntimeProperties::productHome();
    }
    return std::nullopt;
}

// Must list the same keys as computed(): a key missing here would go straight to the loaded table,
// and one listed only here would have no value at all.
bool isComputedKey(std::u16string_view key) {
    static const std::u16string_view keys[] = {
        u"java.home",      u"java.class.path",   u"file.separator", u"path.separator",
        u"line.separator", u"user.dir",          u"user.language",  u"user.region",
        u"file.encoding",  u"file.encoding.pkg", u"user.timezone",  u"pravonix.home"};
    for (auto k : keys) {
        if (k == key) return true;
    }
    return false;
}

// The end-of-input value -1 also gives -1, so an escape cut short stops like one with a wrong
// character.
int hexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::u16string> RuntimeProperties::getProperty(std::u16string_view key) const {
    if (isComputedKey(key)) {
        auto value = computed(key);
        // A computed key without a value, such as user.region when the locale has none, ends here
        // and does not fall back to the loaded table.
        if (!value) return std::nullopt;
        return Console::toText(*value);
    }
    return getLoaded(key);
}

std::u16string RuntimeProperties::getProperty(std::u16string_view key,
                                              std::u16string_view defaultValue) const {
    auto value = getProperty(key);
    return value ? *value : std::u16string(defaultValue);
}

std::optional<std::u16string> RuntimeProperties::getLoaded(std::u16string_view key) const {
    if (!loaded_) return std::nullopt;
    auto it = loaded_->find(std::u16string(key));
    if (it == loaded_->end()) return std::nullopt;
    return it->second;
}

RuntimeProperties& RuntimeProperties::system() {
    if (systemInstance == nullptr) systemInstance = new RuntimeProperties;
    return *systemInstance;
}

std::optional<std::string> RuntimeProperties::systemProperty(std::u16string_view key) {
    auto value = system().getProperty(key);
    if (!value) return std::nullopt;
    return Console::toBytes(*value);
}

std::string RuntimeProperties::userLanguage() {
    return locale().language;
}
std::optional<std::string> RuntimeProperties::userRegion() {
    return locale().region;
}
std::string RuntimeProperties::fileEncoding() {
    return locale().encoding;
}

std::string RuntimeProperties::userTimezone() {
    // The GMT fallback is cached too, so a failed query is not repeated.
    if (!cachedTimezone) {
        std::string name;
        cachedTimezone =
            HostQueries::timeZoneStandardName(name) ? LocaleTables::timeZoneId(name) : "GMT";
    }
    return *cachedTimezone;
}

std::string RuntimeProperties::productHome() {
    auto path = HostQueries::modulePath();
    return productHomeOf(path ? *path : std::string());
}

// Cuts the path before its second-last separator: with "/", "/opt/px/bin/tool" gives "/opt/px".
// The scan starts at size(), where a const string yields its terminating null.
std::string RuntimeProperties::productHomeOf(const std::string& programPath) {
    const std::string fallback = fileSeparator() + "pravonix";
    if (programPath.empty()) return fallback;
    const char sep = HostSystem::fileSeparator;
    // Back to the last separator, one more character, then back to the previous separator.
    size_t pos = programPath.size();
    while (pos > 0 && programPath[pos] != sep) pos = HostQueries::previousChar(programPath, pos);
    // Steps off the separator just found; without this the second scan would stop on it at once.
    if (pos > 0) pos = HostQueries::previousChar(programPath, pos);
    while (pos > 0 && programPath[pos] != sep) pos = HostQueries::previousChar(programPath, pos);
    std::string home = programPath.substr(0, pos);
    // "/bin/tool" leaves nothing before its second-last separator, so it gets the fallback.
    return home.empty() ? fallback : home;
}

std::string RuntimeProperties::fileSeparator() {
    return std::string(1, HostSystem::fileSeparator);
}
std::string RuntimeProperties::pathSeparator() {
    return std::string(1, HostSystem::pathSeparator);
}

void RuntimeProperties::load(std::istream* in) {
    if (in == nullptr) return;
    loadFrom([in]() -> int {
        int c = in->get();
        // The parser knows the end of input as -1 and characters as 0 to 255.
        return c == std::char_traits<char>::eof() ? -1 : c & 0xFF;
    });
}

void RuntimeProperties::load(std::span<const uint8_t> bytes) {
    size_t i = 0;
    loadFrom([&]() -> int { return i < bytes.size() ? bytes[i++] : -1; });
}

template <typename NextByte>
void RuntimeProperties::loadFrom(NextByte next) {
    if (loaded_) return;
    // Created before anything is read, so even an empty input counts as loaded and blocks later
    // loads.
    loaded_.emplace();
    loaded_->reserve(200);
    auto& table = *loaded_;
    int ch = next();
    for (;;) {
        if (ch == -1) return;
        if (ch == '\n' || ch == '\r' || ch == ' ' || ch == '\t') {
            ch = next();
            continue;
        }
        if (ch == '#' || ch == '!') {
            while (ch != -1 && ch != '\n' && ch != '\r') ch = next();
            // The line end itself is left for the blank skipping above.
            continue;
        }
        std::u16string key;
        // A backslash has no special meaning in a key; escapes are decoded only in values.
        while (ch != -1 && ch != '=' && ch != ':' && ch != ' ' && ch != '\t' && ch != '\n' &&
               ch != '\r') {
            key.push_back(static_cast<char16_t>(ch));
            ch = next();
        }
        while (ch == ' ' || ch == '\t') ch = next();
        // At most one separator is consumed, so "a=b", "a : b" and "a b" all give "b", while
        // "a==b" gives "=b".
        if (ch == '=' || ch == ':') ch = next();
        while (ch == ' ' || ch == '\t') ch = next();
        std::u16string value;
        while (ch != -1 && ch != '\n' && ch != '\r') {
            if (ch != '\\') {
                value.push_back(static_cast<char16_t>(ch));
                ch = next();
                continue;
            }
            ch = next();
            switch (ch) {
                case 'n':
                    value.push_back(u'\n');
                    ch = next();
                    break;
                case 'r':
                    value.push_back(u'\r');
                    ch = next();
                    break;
                case 't':
                    value.push_back(u'\t');
                    ch = next();
                    break;
                case '\r':
                    ch = next();
                    // A carriage return and line feed count as one line end; a line feed left
                    // unread would end the value.
                    if (ch == '\n')
                        ch = next();
                    else if (ch != ' ' && ch != '\t')
                        break;  // dropped with the backslash
                    while (ch == ' ' || ch == '\t') ch = next();
                    break;
                // An escaped line end joins the next line without its leading blanks: "x\"
                // followed by "  y" gives "xy".
                case '\n':
                    ch = next();
                    while (ch == ' ' || ch == '\t') ch = next();
                    break;
                case 'u': {
                    while (ch == 'u') ch = next();
                    int code = 0;
                    for (int digits = 0; digits < 4; ++digits) {
                        int v = hexDigit(ch);
                        if (v < 0) {
                            ch = next();  // the non-digit is dropped
                            break;
                        }
                        code = code * 16 + v;
                        ch = next();
                    }
                    value.push_back(static_cast<char16_t>(code));
                    break;
                }
                // A backslash at the very end of the input is dropped, and the loop condition then
                // ends the value.
                case -1:
                    break;
                // Other escaped characters stand for themselves, so a doubled backslash gives one.
                default:
                    value.push_back(static_cast<char16_t>(ch));
                    ch = next();
                    break;
            }
        }
        // A repeated key keeps its last value, and a key alone on its line gets an empty one. A
        // last line without a line end is stored here before the loop returns.
        table[key] = value;
    }
}

}  // namespace kavo
