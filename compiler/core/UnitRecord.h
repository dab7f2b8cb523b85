// UnitRecord: the work item of the compile driver's phase queues.
#pragma once

#include "CompileArena.h"
#include "RunArena.h"

namespace kavo {

class CompilationUnitNode;

class UnitRecord {
  public:
    KAVO_COMPILE_LIFETIME(UnitRecord)

    // None when the source failed to parse; such an item passes through the queues doing
    // nothing.
    CompilationUnitNode* unit;
    // Compiled on demand (its result is not part of a compile's result array).
    bool onDemand;
    // No error was reported while the unit was parsed, declared and completed; only ok units
    // are generated.
    bool ok;
    // Queued for flattening or native lowering after its check: its trees are read again.
    bool treesWanted = false;

    UnitRecord(CompilationUnitNode* unit, bool onDemand, bool ok)
        : unit(unit), onDemand(onDemand), ok(ok) {}
};

}  // namespace kavo
