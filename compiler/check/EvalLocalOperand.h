// EvalLocalOperand: a local variable, this or super of the debugged frame, reached through the
// frame's IEvaluatorContext handle.
#pragma once

#include "LocalOperand.h"

namespace kavo {

class Name;

class EvalLocalOperand : public LocalOperand {
  public:
    Name* name = nullptr;  // the variable's name; "this" for this and super
    EvalLocalOperand* link = nullptr;

    // $context.getField(name), then the getter of the type.
    GenOperand* load(Type* type) override;
    // The value is on the stack: the handle goes below it, then the setter.
    void store(Type* type) override;
    // Load as int, add the delta, store.
    void increment(int32_t delta) override;
    // getField of the member's name on the variable's handle.
    GenOperand* select(TreeNode* tree, Symbol* member) override;
    // getIndexed on the array handle that load left below the index.
    GenOperand* index() override;

    static EvalLocalOperand* make(TreeNode* tree, Name* name);
    static OperandPool<EvalLocalOperand> pool;
};

}  // namespace kavo
