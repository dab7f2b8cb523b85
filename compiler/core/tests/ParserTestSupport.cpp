// ParserTestSupport: recording reporter and one-shot parses for the parser tests.
#include "ParserTestSupport.h"

#include "SourcePosition.h"

namespace kavo::test {

// Turns parser messages into short text and runs single parses for the tests. A ParseRun installs
// its recorder as the current reporter and restores the earlier one when destroyed, so nested runs
// must end in reverse order. An error prints as "12 at 3:7", a warning as "warning 12 at 3:7".
std::string describe(const Report& r) {
    return std::string(r.error ? "" : "warning ") + std::to_string(r.number) + " at " +
           std::to_string(r.line) + ":" + std::to_string(r.column);
}

// An empty list gives "none", so a clean parse compares with a visible word.
std::string describe(const std::vector<Report>& reports) {
    std::string out;
    for (const Report& r : reports) out += (out.empty() ? "" : ", ") + describe(r);
    return out.empty() ? "none" : out;
}

void ParseRecorder::error(const StoreRef&, int32_t position, const CompilerMessage& m) {
    // One int32 position holds both line and column; SourcePosition takes it apart.
    reports.push_back(
        {true, m.getNumber(), SourcePosition::line(position), SourcePosition::column(position)});
}

void ParseRecorder::warning(const StoreRef&, int32_t position, const CompilerMessage& m) {
    reports.push_back(
        {false, m.getNumber(), SourcePosition::line(position), SourcePosition::column(position)});
}

int32_t ParseRecorder::errorCount() {
    int32_t n = 0;
    // A bool adds 1 for an error and 0 for a warning.
    for (const Report& r : reports) n += r.error;
    return n;
}

int32_t ParseRecorder::warningCount() {
    return static_cast<int32_t>(reports.size()) - errorCount();
}

namespace {

IErrorReporter* install(IErrorReporter* reporter) {
    IErrorReporter* previous = Diagnostics::reporter();
    Diagnostics::setReporter(reporter);
    return previous;
}

}  // namespace

ParseRun::ParseRun(const std::string& text, bool deferBodies)
    : previous_(install(&recorder_)),
      text_(text),
      deferred_(deferBodies ? std::make_unique<DeferredBodies>() : nullptr),
      scanner_(reinterpret_cast<const uint8_t*>(text_.data()), text_.size(), std::nullopt),
      parser_(&scanner_, &actions_) {
    // Null without deferral, which keeps every body in the tree.
    parser_.deferred = deferred_.get();
}

ParseRun::~ParseRun() {
    Diagnostics::setReporter(previous_);
}

std::string ParseRun::unit() {
    ObjectBuffer* defs = parser_.parseCompilationUnit();
    if (deferred_) {
        // The text must be kept before load(), which reads the bodies from it.
        deferred_->keepText(scanner_.text());
        deferred_->load();
    }
    std::string out;
    for (TreeNode* t : TreeBuildingActions::takeTrees(defs)) out += dumpTree(t) + "\n";
    return out;
}

std::string ParseRun::expression() {
    std::string out = dumpTree(parser_.parseExpression());
    // Marks unread tokens, so a partial parse cannot match.
    if (scanner_.token != Tokens::kEndOfInput) out += " <rest>";
    return out;
}

}  // namespace kavo::test
