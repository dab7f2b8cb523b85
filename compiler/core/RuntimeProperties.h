// RuntimeProperties: the system-property table (computed keys) and the properties-file loader.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kavo {

class RuntimeProperties {
  public:
    // The computed keys (java.home, java.class.path, user.language, ...) in their fixed order,
    // then the loaded table; none when neither has the key.
    std::optional<std::u16string> getProperty(std::u16string_view key) const;
    std::u16string getProperty(std::u16string_view key, std::u16string_view defaultValue) const;
    // Only the loaded table.
    std::optional<std::u16string> getLoaded(std::u16string_view key) const;

    // Fills the loaded table from a properties text (bytes 0-255 as characters). Does nothing
    // when the table already exists or no stream is given.
    void load(std::istream* in);
    void load(std::span<const uint8_t> bytes);

    // The process-wide instance that answers system-property lookups, made at first use.
    static RuntimeProperties& system();
    // A system property as console bytes (characters above 255 become '?').
    static std::optional<std::string> systemProperty(std::u16string_view key);

    // The locale values, computed once by the locale and time-zone lookups.
    static std::string userLanguage();
    static std::optional<std::string> userRegion();
    static std::string fileEncoding();
    static std::string fileEncodingPkg() { return "sun.io"; }
    static std::string userTimezone();
    // The directory two levels above the running program's file.
    static std::string productHome();
    // productHome's step on a given program path ("" when the program path is unknown).
    static std::string productHomeOf(const std::string& programPath);

    // The host's separators: "\" and ";" on Win32, "/" and ":" elsewhere.
    static std::string fileSeparator();
    static std::string pathSeparator();

  private:
    template <typename NextByte>
    void loadFrom(NextByte next);

    std::optional<std::unordered_map<std::u16string, std::u16string>> loaded_;
};

}  // namespace kavo
