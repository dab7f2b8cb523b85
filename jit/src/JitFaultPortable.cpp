// JitFaultPortable.cpp: compile faults as C++ exceptions, for hosts without structured exceptions.
#include "JitFault.h"

namespace jit {

namespace {
struct JitFaultException {
    uint32_t code;
};
}  // namespace

void JitRaiseFault(uint32_t code) {
    throw JitFaultException{code};
}

int JitRunGuarded(int (*body)(JitCompileState*), JitCompileState* state, int* result,
                  uint32_t* code) {
    try {
        *result = body(state);
        return 1;
    } catch (const JitFaultException& fault) {
        *code = fault.code;
        return 0;
    }
}

}  // namespace jit
