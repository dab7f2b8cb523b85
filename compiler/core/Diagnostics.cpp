// Diagnostics: argument substitution, the limits of 100 errors and warnings, -nowarn and silence.
#include "Diagnostics.h"

#include <stdexcept>

#include "CompilerContext.h"
#include "Console.h"

namespace kavo {

namespace {
// Routes messages from compiler code to one process-wide reporter, kept here together with the
// current source. The error and warning templates end in report, which counts the request, applies
// the limits, fills in the arguments and hands the message over with that source. A reporter must
// be installed before the first report that is not silent, while print and println do nothing
// without one.
IErrorReporter* installed = nullptr;
StoreRef current;
}  // namespace

bool Diagnostics::silent = false;
uint32_t Diagnostics::asked = 0;

MessageArg::MessageArg(std::string_view bytes) : text_(Console::toText(bytes)) {}

void Diagnostics::setReporter(IErrorReporter* reporter) {
    installed = reporter;
    current.reset();
    silent = false;
}

IErrorReporter* Diagnostics::reporter() {
    return installed;
}

StoreRef Diagnostics::setCurrentSource(StoreRef source) {
    StoreRef previous = std::move(current);
    current = std::move(source);
    return previous;
}

const StoreRef& Diagnostics::currentSource() {
    return current;
}

void Diagnostics::print(std::string_view text) {
    if (installed != nullptr) installed->print(text);
}

void Diagnostics::println(std::string_view text) {
    if (installed != nullptr) installed->println(text);
}

std::u16string Diagnostics::substituteArg(const std::u16string& text, const std::u16string& arg,
                                          int n) {
    // Through report, n runs from 1 to 5 at most, so the marker has a single digit.
    std::u16string marker(1, u'%');
    marker += Console::toText(std::to_string(n));
    size_t at = text.find(marker);
    if (at == std::u16string::npos) return text;
    return text.substr(0, at) + arg + text.substr(at + marker.size());
}

CompilerMessage Diagnostics::withArg(const CompilerMessage& message, const std::u16string& arg,
                                     int n) {
    return CompilerMessage(message.getNumber(), substituteArg(message.getText(), arg, n),
                           message.getExtra(), false);
}

void Diagnostics::report(bool isError, int32_t position, const CompilerMessage* message,
                         std::initializer_list<MessageArg> args) {
    ++asked;
    // Tested before the reporter, so silent work can run with none installed.
    if (silent) return;
    if (installed == nullptr) throw std::logic_error("no diagnostics reporter installed");
    if (isError) {
        // With 99 errors counted the next one still passes; at 100 it is dropped.
        if (installed->errorCount() >= kMaxErrors) return;
    } else {
        if (CompilerContext::instance().options.nowarn) return;
        if (installed->warningCount() >= kMaxWarnings) return;
    }
    CompilerMessage filled(message->getNumber(), message->getText(), message->getExtra(), false);
    int n = 1;
    // Arguments are numbered from 1 in call order: "%1 in %2" with a and b becomes "a in %2", then
    // "a in b".
    for (const MessageArg& arg : args) filled = withArg(filled, arg.text(), n++);
    if (isError) {
        installed->error(current, position, filled);
    } else {
        installed->warning(current, position, filled);
    }
}

}  // namespace kavo
