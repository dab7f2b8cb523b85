// JumpChain: pending forward jumps; made and reused by the code-generation state.
#include "JumpChain.h"

#include <utility>

namespace kavo {

JumpChain::JumpChain(JumpChain* next, int32_t pc, int32_t depth, BitVector unassigned,
                     BitVector maybeAssigned)
    : next(next),
      pc(pc),
      depth(depth),
      unassigned(std::move(unassigned)),
      maybeAssigned(std::move(maybeAssigned)) {}

}  // namespace kavo
