// ParserTestSupport: parse text with kavo's parser while recording every diagnostic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CompilerMessage.h"
#include "DeferredBodies.h"
#include "Diagnostics.h"
#include "IErrorReporter.h"
#include "ObjectBuffer.h"
#include "SourceParser.h"
#include "SourceScanner.h"
#include "TreeBuildingActions.h"
#include "TreeDump.h"

namespace kavo::test {

struct Report {
    bool error;
    int number;
    int line;
    int column;
    bool operator==(const Report&) const = default;
};

std::string describe(const Report& r);
std::string describe(const std::vector<Report>& reports);

class ParseRecorder : public IErrorReporter {
  public:
    std::vector<Report> reports;
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const StoreRef&, int32_t position, const CompilerMessage& m) override;
    void warning(const StoreRef&, int32_t position, const CompilerMessage& m) override;
    int32_t errorCount() override;
    int32_t warningCount() override;
};

// One parse of a text, with the reporter installed for its duration.
class ParseRun {
  public:
    // With `deferBodies` the parser defers the bodies it may (see SourceParser::deferred).
    explicit ParseRun(const std::string& text, bool deferBodies = false);
    ~ParseRun();

    // The whole text as a compilation unit: its top-level trees dumped, one per line. With
    // deferred bodies they are read again first, so the dump shows the trees checking sees.
    std::string unit();
    // The bodies deferred (none unless made with `deferBodies`).
    DeferredBodies* deferred() { return deferred_.get(); }
    // The text as one expression; "<rest>" is appended when tokens are left over.
    std::string expression();

    std::vector<Report>& reports() { return recorder_.reports; }

  private:
    ParseRecorder recorder_;
    IErrorReporter* previous_;
    std::string text_;
    std::unique_ptr<DeferredBodies> deferred_;
    SourceScanner scanner_;
    TreeBuildingActions actions_;
    SourceParser parser_;
};

}  // namespace kavo::test
