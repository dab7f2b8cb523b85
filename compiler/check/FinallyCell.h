// FinallyCell: one cell of the list of try and synchronized statements that a jump leaves.
#pragma once

#include "CompileArena.h"
#include "RunArena.h"

namespace kavo {

class TryNode;

class FinallyCell {
  public:
    KAVO_COMPILE_LIFETIME(FinallyCell)

    TryNode* statement;  // a try (tag 18) or synchronized (tag 20) statement
    FinallyCell* next;

    FinallyCell(TryNode* statement, FinallyCell* next) : statement(statement), next(next) {}
};

}  // namespace kavo
