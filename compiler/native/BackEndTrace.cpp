// BackEndTrace: the buffered trace file and its standard-output fallback.
#include "BackEndTrace.h"

#include <cstdlib>

#include "Console.h"

namespace kavo {

namespace {
// Above this many bytes the buffer is written out.
constexpr size_t kFlushSize = 1 << 16;
}  // namespace

std::FILE* BackEndTrace::file = nullptr;
std::string BackEndTrace::buffer;
bool BackEndTrace::console = false;

void BackEndTrace::open() {
    // Lines written after the last class compilation are not lost when the process ends.
    static bool writtenAtExit = false;
    if (!writtenAtExit) {
        writtenAtExit = true;
        std::atexit([] { flush(); });
    }
    close();
    console = false;
    file = std::fopen(kFileName, "wb");
    if (file == nullptr) {
        console = true;
        Console::println(std::string("warning: cannot write ") + kFileName +
                         "; the back-end trace goes to standard output");
        return;
    }
    buffer.reserve(kFlushSize + 4096);
}

void BackEndTrace::writeLine(std::string_view text) {
    if (file == nullptr) {
        Console::println(text);
        return;
    }
    buffer.append(text);
    buffer.push_back('\n');
    if (buffer.size() >= kFlushSize) flush();
}

void BackEndTrace::flush() {
    if (file != nullptr) {
        if (!buffer.empty()) std::fwrite(buffer.data(), 1, buffer.size(), file);
        buffer.clear();
        std::fflush(file);
    } else {
        Console::flush();
    }
}

void BackEndTrace::close() {
    if (file == nullptr) return;
    flush();
    std::fclose(file);
    file = nullptr;
    std::string().swap(buffer);
}

bool BackEndTrace::toConsole() {
    return console;
}

}  // namespace kavo
