// CompilerContext: the one context instance, made by the explicit start-up.
#include "CompilerContext.h"

#include <stdexcept>

namespace kavo {

namespace {
CompilerContext* context = nullptr;
}

void CompilerContext::initStatics() {
    if (context == nullptr) context = new CompilerContext;
}

CompilerContext& CompilerContext::instance() {
    if (context == nullptr) throw std::logic_error("CompilerContext used before initStatics");
    return *context;
}

}  // namespace kavo
