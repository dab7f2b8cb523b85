// BackEndNatives: the installed code generator (the internal-error one by default).
#include "BackEndNatives.h"

#include "InternalErrorBackEnd.h"

namespace kavo {

namespace {
InternalErrorBackEnd delivered;
BackEndNatives* current = &delivered;
}  // namespace

BackEndNatives& BackEndNatives::installed() {
    return *current;
}

void BackEndNatives::install(BackEndNatives* natives) {
    current = natives != nullptr ? natives : &delivered;
}

}  // namespace kavo
