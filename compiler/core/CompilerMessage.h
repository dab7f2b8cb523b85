// CompilerMessage: one numbered diagnostic text (number, text with %1-%5, extra text).
#pragma once

#include <cstdint>
#include <string>

namespace kavo {

class RuntimeProperties;

class CompilerMessage {
  public:
    // Localises the text when the catalogue's localised texts are loaded.
    CompilerMessage(int32_t number, std::u16string text, std::u16string extra);
    // The same, but localises only when `localise` is also true.
    CompilerMessage(int32_t number, std::u16string text, std::u16string extra, bool localise);

    int32_t getNumber() const { return number_; }
    const std::u16string& getText() const { return text_; }
    const std::u16string& getExtra() const { return extra_; }

    // Replaces the text by the localised text of the number, when there is one.
    void localise(int32_t number);

    // Loads the localised texts unless the language is "en": the file
    // home + sep + "lib" + sep + "KAVO.properties", when home is not empty and the file exists.
    // I/O failures leave the English texts. Answers whether texts were loaded.
    static bool loadLocalisedTexts(const std::u16string& userLanguage, const std::string& home);
    // Forgets the localised texts (only tests need this).
    static void clearLocalisedTexts();
    static bool localised();

  private:
    int32_t number_;
    std::u16string text_;
    std::u16string extra_;
};

}  // namespace kavo
