// Console: binary-mode standard output and input, with a capture hook for tests.
#include "Console.h"

#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kavo {

namespace {
// Routes console bytes either to the C standard streams or to strings installed by captureOutput
// and feedInput. The hooks are plain pointers that are not owned here, so the strings must outlive
// their use; passing null goes back to the real streams.
std::string* outputSink = nullptr;
const std::string* inputSource = nullptr;
size_t inputPos = 0;
bool lastReadFailed = false;
}  // namespace

void Console::initStatics() {
#ifdef _WIN32
    // In text mode Windows would write each line feed as carriage return plus line feed, and
    // translate input as well.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

void Console::print(std::string_view bytes) {
    if (outputSink != nullptr) {
        outputSink->append(bytes);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Text without a line end would otherwise stay in the buffer; println leaves flushing to the
    // stream, flush or the next readChar.
    std::fflush(stdout);
}

void Console::println(std::string_view bytes) {
    if (outputSink != nullptr) {
        outputSink->append(bytes);
        outputSink->push_back('\n');
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
}

void Console::flush() {
    if (outputSink == nullptr) std::fflush(stdout);
}

int Console::readChar() {
    lastReadFailed = false;
    if (inputSource != nullptr) {
        if (inputPos >= inputSource->size()) return -1;
        // The unsigned cast keeps byte 0xFF as 255, distinct from the -1 that marks the end.
        return static_cast<unsigned char>((*inputSource)[inputPos++]);
    }
    // Pending output must appear before the read blocks.
    std::fflush(stdout);
    int c = std::fgetc(stdin);
    if (c == EOF) {
        // fgetc answers EOF for both the end of input and an error; ferror tells them apart.
        lastReadFailed = std::ferror(stdin) != 0;
        return -1;
    }
    return c;
}

bool Console::readFailed() {
    return lastReadFailed;
}

std::string Console::toBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    // The test is per UTF-16 unit, so a surrogate pair becomes two '?'.
    for (char16_t c : text) bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return bytes;
}

std::u16string Console::toText(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
    for (char c : bytes) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return text;
}

void Console::captureOutput(std::string* sink) {
    outputSink = sink;
}

void Console::feedInput(const std::string* source) {
    inputSource = source;
    // Each new source is read from its start, even when the same string is fed again.
    inputPos = 0;
}

}  // namespace kavo
