// EvalDiagnostics: console output passes through; errors become EvalFault texts.
#include "EvalDiagnostics.h"

#include "CompilerMessage.h"
#include "Console.h"
#include "ErrorReporter.h"
#include "EvalFault.h"
#include "IStoreEntry.h"
#include "SourcePosition.h"

namespace kavo {

// Handles the output of an expression's compile: printed text goes on to the console, while an
// error is turned into text and thrown as an EvalFault, so control does not return to the code
// that reported it. Warnings are dropped.
void EvalDiagnostics::print(std::string_view text) {
    Console::print(text);
    Console::flush();
}

void EvalDiagnostics::println(std::string_view text) {
    Console::println(text);
}

std::string EvalDiagnostics::errorText(const StoreRef& source, int32_t position,
                                       const CompilerMessage& message) {
    // The source's name decides the form: "<expr>" gives a column only, and another name or a null
    // source takes the longer form below.
    if (source && source->getName() == std::optional<std::string>(kExpressionSourceName)) {
        return "error in expression (column = " +
               std::to_string(SourcePosition::column(position)) +
               "): " + Console::toBytes(message.getText());
    }
    return "cannot evaluate expression: error in source " +
           ErrorReporter::positionPrefix(source, position, ErrorReporter::formatError(message));
}

void EvalDiagnostics::error(const StoreRef& source, int32_t position,
                            const CompilerMessage& message) {
    throw EvalFault(errorText(source, position, message));
}

}  // namespace kavo
