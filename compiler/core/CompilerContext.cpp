// CompilerContext: the one context instance, made by the explicit start-up.
#include "CompilerContext.h"

#include <stdexcept>

#include "FileEntry.h"
#include "RuntimeProperties.h"
#include "SourceEncoding.h"

namespace kavo {

namespace {
CompilerContext* context = nullptr;
}

void CompilerContext::initStatics() {
    if (context != nullptr) return;
    // The encoding defaults come from the system properties (file.encoding: the user's locale).
    SourceEncoding::initialize(
        RuntimeProperties::systemProperty(u"pravonix.compiler.file.encoding"),
        RuntimeProperties::systemProperty(u"file.encoding"),
        RuntimeProperties::systemProperty(u"pravonix.compiler.file.encoding.write"));
    context = new CompilerContext;
    context->sourceEncoding = SourceEncoding::resolve(std::string("default"));
    context->sourceRoot = FileEntry::make(".");
}

CompilerContext& CompilerContext::instance() {
    if (context == nullptr) throw std::logic_error("CompilerContext used before initStatics");
    return *context;
}

}  // namespace kavo
