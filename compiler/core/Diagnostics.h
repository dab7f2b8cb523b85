// Diagnostics: the static facade through which all compiler code reports errors and warnings.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "CompilerMessage.h"
#include "IErrorReporter.h"

namespace kavo {

// One message argument: the text that replaces "%n". Made from Java text, console bytes
// (each byte a character), a number, or any object with toString() (names, types, symbols);
// a null object gives "null".
class MessageArg {
  public:
    MessageArg(std::u16string text) : text_(std::move(text)) {}
    MessageArg(std::u16string_view text) : text_(text) {}
    MessageArg(const char16_t* text) : text_(text) {}
    MessageArg(std::string_view bytes);
    MessageArg(const std::string& bytes) : MessageArg(std::string_view(bytes)) {}
    MessageArg(const char* bytes) : MessageArg(std::string_view(bytes)) {}
    MessageArg(std::integral auto number) : MessageArg(std::to_string(number)) {}
    template <typename T>
    requires requires(const T& t) { t.toString(); }
    MessageArg(const T* object) {
        if (object == nullptr) {
            text_ = u"null";
        } else {
            *this = MessageArg(object->toString());
        }
    }

    const std::u16string& text() const { return text_; }

  private:
    std::u16string text_;
};

class Diagnostics {
  public:
    // Installs the reporter (not owned), clears the current source and the silent flag.
    static void setReporter(IErrorReporter* reporter);
    static IErrorReporter* reporter();
    // Sets the source passed with every report; answers the previous one.
    static StoreRef setCurrentSource(StoreRef source);
    static const StoreRef& currentSource();

    // While set, nothing is reported; callers save and restore the old value.
    static bool silent;
    // Every error and warning asked for, also those dropped (silent, -nowarn, past the limits):
    // what tells a caller that a piece of work would report something.
    static uint32_t asked;

    static void print(std::string_view text);
    static void println(std::string_view text);

    // An error with 0 to 5 arguments; dropped while silent or once 100 errors were counted.
    template <typename... Args>
    requires(sizeof...(Args) <= 5) static void error(int32_t position,
                                                     const CompilerMessage* message,
                                                     const Args&... args) {
        report(true, position, message, {MessageArg(args)...});
    }
    // A warning with 0 to 3 arguments; dropped while silent, with -nowarn, or after 100.
    template <typename... Args>
    requires(sizeof...(Args) <= 3) static void warning(int32_t position,
                                                       const CompilerMessage* message,
                                                       const Args&... args) {
        report(false, position, message, {MessageArg(args)...});
    }

    // The text with the first "%" + n replaced by the argument (unchanged without the marker).
    static std::u16string substituteArg(const std::u16string& text, const std::u16string& arg,
                                        int n);
    // A new, never localised message with the same number and extra text.
    static CompilerMessage withArg(const CompilerMessage& message, const std::u16string& arg,
                                   int n);

    static constexpr int32_t kMaxErrors = 100;
    static constexpr int32_t kMaxWarnings = 100;

  private:
    static void report(bool isError, int32_t position, const CompilerMessage* message,
                       std::initializer_list<MessageArg> args);
};

}  // namespace kavo
