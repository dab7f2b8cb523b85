// JumpChain: one pending forward jump with the stack depth and assignment sets at its target.
#pragma once

#include <cstdint>

#include "BitVector.h"

namespace kavo {

class JumpChain {
  public:
    JumpChain* next;
    int32_t pc;     // pc of the jump instruction (the goto_w of a widened conditional)
    int32_t depth;  // stack depth at the target
    BitVector unassigned;
    BitVector maybeAssigned;

    JumpChain(JumpChain* next, int32_t pc, int32_t depth, BitVector unassigned,
              BitVector maybeAssigned);
    virtual ~JumpChain() = default;
};

}  // namespace kavo
