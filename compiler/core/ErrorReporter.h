// ErrorReporter: the console diagnostics sink of the command line (file, line, echo, caret,
// prompt).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "IErrorReporter.h"

namespace kavo {

class ErrorReporter : public IErrorReporter {
  public:
    // The encoding decodes a source before its line is echoed; none leaves the bytes unchanged.
    explicit ErrorReporter(std::optional<std::string> encoding);

    void print(std::string_view text) override;
    void println(std::string_view text) override;
    void error(const StoreRef& source, int32_t position, const CompilerMessage& message) override;
    void warning(const StoreRef& source, int32_t position, const CompilerMessage& message) override;
    int32_t errorCount() override { return errorCount_; }
    int32_t warningCount() override { return warningCount_; }

    // path + ":" + line + ": " + text, or the text alone without a source or a position.
    static std::string positionPrefix(const StoreRef& source, int32_t position,
                                      const std::string& text);
    static std::string formatError(const CompilerMessage& message);
    static std::string formatWarning(const CompilerMessage& message);
    // Echoes the source's line and a caret line under the column (TABs kept).
    void printSourceLine(const StoreRef& source, int32_t line, int32_t column);
    // With -prompt: asks "R)esume, A)bort>" and throws CompilerFault("user abort") on A.
    void prompt();

    // Set by -prompt.
    static bool promptEnabled;

  private:
    void report(const StoreRef& source, int32_t position, const std::string& line);

    int32_t warningCount_ = 0;
    int32_t errorCount_ = 0;
    StoreRef cachedSource_;
    int32_t cachedLineIndex_ = 0;
    size_t cachedLineStart_ = 0;
    size_t cachedLineEnd_ = 0;
    std::vector<uint8_t> cachedText_;
    std::optional<std::string> encoding_;
};

}  // namespace kavo
