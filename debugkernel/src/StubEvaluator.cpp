// The Java process's evaluator: releasing it forgets the host and deletes it.
#include "StubEvaluator.h"

namespace dbk {

void StubEvaluator::release() {
    host_ = nullptr;
    delete this;
}

}  // namespace dbk
