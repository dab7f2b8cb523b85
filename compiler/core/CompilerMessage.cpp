// CompilerMessage: the message record and the localised texts read from "KAVO.properties".
#include "CompilerMessage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "RuntimeProperties.h"

namespace kavo {

namespace {

// Holds the process-wide table of localised diagnostic texts and swaps them into messages by
// number. The number in decimal is the lookup key, and the constructor does the lookup, so a
// message built before loadLocalisedTexts succeeds keeps the text it was given unless localise is
// called on it later.
std::unique_ptr<RuntimeProperties> localisedTexts;
bool localisationLoaded = false;

// The digits and minus sign of std::to_string are ASCII, so widening byte by byte is exact: -12
// becomes u"-12".
std::u16string decimal(int32_t n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

CompilerMessage::CompilerMessage(int32_t number, std::u16string text, std::u16string extra)
    : CompilerMessage(number, std::move(text), std::move(extra), true) {}

CompilerMessage::CompilerMessage(int32_t number, std::u16string text, std::u16string extra,
                                 bool localise)
    : number_(number), text_(std::move(text)), extra_(std::move(extra)) {
    // The parameter hides the method of the same name, hence the explicit this->.
    if (localise && localisationLoaded) this->localise(number);
}

void CompilerMessage::localise(int32_t number) {
    if (!localisedTexts) return;
    // A number without an entry leaves text_ as it was.
    if (auto text = localisedTexts->getLoaded(decimal(number))) text_ = *text;
}

bool CompilerMessage::localised() {
    return localisationLoaded;
}

void CompilerMessage::clearLocalisedTexts() {
    localisedTexts.reset();
    localisationLoaded = false;
}

bool CompilerMessage::loadLocalisedTexts(const std::u16string& userLanguage,
                                         const std::string& home) {
    if (userLanguage == u"en") return false;
    localisedTexts = std::make_unique<RuntimeProperties>();
    if (home.empty()) return false;
    const std::string sep = RuntimeProperties::fileSeparator();
    std::string path = home + sep + "lib" + sep + "KAVO.properties";
    // With an error code, a failed file query answers false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The iterators stop at a read error just as at the end of the file, so this check keeps a
    // partly read file from being parsed.
    if (in.bad()) return false;
    localisedTexts->load(bytes);
    localisationLoaded = true;
    return true;
}

}  // namespace kavo
