// Console: the one place that writes kavo's standard output and reads its standard input.
#pragma once

#include <string>
#include <string_view>

namespace kavo {

// Output is written in binary mode (a println ends in a single line feed on every host).
// Texts are bytes; Java text reaches the console through toBytes.
class Console {
  public:
    // Puts standard output and input in binary mode. Called once at start-up.
    static void initStatics();

    static void print(std::string_view bytes);
    static void println(std::string_view bytes);
    static void flush();
    // The next byte of standard input, or -1 at its end or on a read failure.
    static int readChar();
    // True when the last readChar failed for another reason than the end of input.
    static bool readFailed();

    // Java text to console bytes: characters 0-255 as themselves, others as '?'.
    static std::string toBytes(std::u16string_view text);
    // Console bytes to Java text, each byte the character of the same code.
    static std::u16string toText(std::string_view bytes);

    // Tests capture the output into a string and feed the input from one.
    static void captureOutput(std::string* sink);
    static void feedInput(const std::string* source);
};

}  // namespace kavo
