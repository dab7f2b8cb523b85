// JumpChain: pending forward jumps; allocated per method by the code-generation state.
#include "JumpChain.h"

#include <utility>

#include "CodeGenState.h"

namespace kavo {

JumpChain::JumpChain(JumpChain* next, int32_t pc, int32_t depth, BitVector unassigned,
                     BitVector maybeAssigned)
    : next(next),
      pc(pc),
      depth(depth),
      unassigned(std::move(unassigned)),
      maybeAssigned(std::move(maybeAssigned)) {}

JumpChain::JumpChain()
    : next(nullptr),
      pc(CodeGenState::curPc()),
      depth(CodeGenState::depth),
      unassigned(CodeGenState::copyUnassigned()),
      maybeAssigned(CodeGenState::copyMaybeAssigned()) {}

}  // namespace kavo
