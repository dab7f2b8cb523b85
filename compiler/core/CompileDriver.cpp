// CompileDriver: installs the reporter and owns the context's class path and source root.
#include "CompileDriver.h"

#include "CompilerContext.h"
#include "Diagnostics.h"

namespace kavo {

CompileDriver::CompileDriver() = default;

bool CompileDriver::compile(const std::vector<StoreRef>&, const StoreRef&,
                            IErrorReporter* reporter) {
    Diagnostics::setReporter(reporter);
    CompilerContext::instance().options.deprecationSeen = false;
    // Parsing and the phase loop join here; until then existing sources compile to nothing.
    return reporter->errorCount() == 0;
}

std::vector<StoreRef> CompileDriver::getClassPath() {
    return CompilerContext::instance().classPath;
}

void CompileDriver::setClassPath(std::vector<StoreRef> classPath) {
    CompilerContext::instance().classPath = std::move(classPath);
}

StoreRef CompileDriver::getSourceRoot() {
    return CompilerContext::instance().sourceRoot;
}

void CompileDriver::setSourceRoot(StoreRef sourceRoot) {
    CompilerContext::instance().sourceRoot = std::move(sourceRoot);
}

IErrorReporter* CompileDriver::getErrorReporter() {
    return Diagnostics::reporter();
}

void CompileDriver::setErrorReporter(IErrorReporter* reporter) {
    Diagnostics::setReporter(reporter);
}

void CompileDriver::compileMissingClass(const StoreRef&) {}

}  // namespace kavo
