// ErrorReporter: diagnostic lines on standard output, the echoed source line and the prompt.
#include "ErrorReporter.h"

#include "CompilerFault.h"
#include "CompilerMessage.h"
#include "Console.h"
#include "IOFault.h"
#include "IStoreEntry.h"
#include "SourceEncoding.h"
#include "SourcePosition.h"

namespace kavo {

// Writes each diagnostic to the console as a line of text, followed by the source line and a caret
// when source and position are known. Both error and warning go through report, then count, then
// prompt, which may end the run by throwing. The decoded text of the last echoed source and the
// place of its last echoed line are kept between calls, so that reports moving forward through one
// file need not rescan it.
bool ErrorReporter::promptEnabled = false;

ErrorReporter::ErrorReporter(std::optional<std::string> encoding)
    : encoding_(std::move(encoding)) {}

void ErrorReporter::print(std::string_view text) {
    Console::print(text);
}

void ErrorReporter::println(std::string_view text) {
    Console::println(text);
}

std::string ErrorReporter::positionPrefix(const StoreRef& source, int32_t position,
                                          const std::string& text) {
    // Position 0 means that the place is unknown.
    if (!source || position == 0) return text;
    return source->toString() + ":" + std::to_string(SourcePosition::line(position)) + ": " + text;
}

std::string ErrorReporter::formatError(const CompilerMessage& message) {
    return "error #" + std::to_string(message.getNumber()) + ": " +
           Console::toBytes(message.getText());
}

std::string ErrorReporter::formatWarning(const CompilerMessage& message) {
    return "warning #" + std::to_string(message.getNumber()) + ": " +
           Console::toBytes(message.getText());
}

void ErrorReporter::error(const StoreRef& source, int32_t position,
                          const CompilerMessage& message) {
    report(source, position, formatError(message));
    // Counted before the prompt, since an abort there leaves by exception.
    ++errorCount_;
    prompt();
}

void ErrorReporter::warning(const StoreRef& source, int32_t position,
                            const CompilerMessage& message) {
    report(source, position, formatWarning(message));
    ++warningCount_;
    prompt();
}

void ErrorReporter::report(const StoreRef& source, int32_t position, const std::string& line) {
    println(positionPrefix(source, position, line));
    if (source && position != 0) {
        printSourceLine(source, SourcePosition::line(position), SourcePosition::column(position));
    }
}

void ErrorReporter::printSourceLine(const StoreRef& source, int32_t line, int32_t column) {
    size_t offset = 0;
    int32_t index = 0;
    try {
        if (source != cachedSource_) {
            auto bytes = source->readAll();
            if (!bytes) return;
            cachedText_ = SourceEncoding::decode(*bytes, encoding_);
            // Set only once reading and decoding have succeeded, so after a fault the cached
            // source and text still belong together.
            cachedSource_ = source;
            cachedLineIndex_ = 0;
            cachedLineStart_ = 0;
            cachedLineEnd_ = 0;
        } else if (cachedLineIndex_ > 0 && cachedLineIndex_ < line) {
            offset = cachedLineStart_;
            index = cachedLineIndex_;
        }
    } catch (const IOFault&) {
        return;  // the error line is printed; only the echo is missing
    }
    const std::vector<uint8_t>& text = cachedText_;
    // Each pass records the line it enters, so a line number past the end of the text echoes the
    // last line.
    while (offset < text.size() && index < line) {
        cachedLineStart_ = offset;
        cachedLineIndex_ = index;
        while (offset < text.size() && text[offset] != '\r' && text[offset] != '\n' &&
               text[offset] != '\f') {
            ++offset;
        }
        cachedLineEnd_ = offset;
        if (offset < text.size()) {
            bool cr = text[offset] == '\r';
            ++offset;
            // CR LF counts as one line end; CR, LF or a form feed alone also ends a line.
            if (cr && offset < text.size() && text[offset] == '\n') ++offset;
        }
        ++index;
    }
    size_t start = std::min(cachedLineStart_, text.size());
    size_t end = std::min(std::max(cachedLineEnd_, start), text.size());
    println(std::string(text.begin() + static_cast<ptrdiff_t>(start),
                        text.begin() + static_cast<ptrdiff_t>(end)));
    std::string caret;
    // Columns count from 1: column 5 gives four fill characters, then the caret. Copied TABs keep
    // it aligned with the echoed line.
    for (int32_t i = 0; i + 1 < column; ++i) {
        size_t at = cachedLineStart_ + static_cast<size_t>(i);
        caret.push_back(at < text.size() && text[at] == '\t' ? '\t' : ' ');
    }
    caret.push_back('^');
    println(caret);
}

void ErrorReporter::prompt() {
    if (!promptEnabled) return;
    println("R)esume, A)bort>");
    Console::flush();
    // Other characters, including the line end after a typed answer, are skipped without asking
    // again.
    for (;;) {
        int c = Console::readChar();
        if (c == 'R' || c == 'r') return;
        if (c == 'A' || c == 'a') throw CompilerFault("user abort");
        // The end of input can never answer: treat it like a failed read.
        if (c < 0) throw CompilerFault("input read error");
    }
}

}  // namespace kavo
