// JCompileObjects.cpp: the generators of field, array, object and invocation instructions; until
// they are written every method that uses one stays interpreted.
#include "JitTranslate.h"

namespace jit {

int TranslateObjectInstruction(JitCompileState* st, uint32_t) {
    st->message = "Translation to machine code not available";
    return 0;
}

}  // namespace jit
