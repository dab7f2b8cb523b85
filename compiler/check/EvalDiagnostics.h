// EvalDiagnostics: the sink installed while a debugger expression is compiled; the first error
// ends the compile as an EvalFault.
#pragma once

#include "IErrorReporter.h"

namespace kavo {

class EvalDiagnostics : public IErrorReporter {
  public:
    void print(std::string_view text) override;
    void println(std::string_view text) override;
    // Throws EvalFault with errorText.
    void error(const StoreRef& source, int32_t position, const CompilerMessage& message) override;
    void warning(const StoreRef&, int32_t, const CompilerMessage&) override {}
    int32_t errorCount() override { return 0; }
    int32_t warningCount() override { return 0; }

    // In the expression (the source "<expr>"): its column and the message text; in the
    // debugged source: the console reporter's error line.
    static std::string errorText(const StoreRef& source, int32_t position,
                                 const CompilerMessage& message);

    // The name of the in-memory source an expression is parsed from.
    static constexpr const char* kExpressionSourceName = "<expr>";
};

}  // namespace kavo
