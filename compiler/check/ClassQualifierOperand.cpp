// ClassQualifierOperand: member selection on a class name.
#include "ClassQualifierOperand.h"

#include "CompilerContext.h"
#include "CompilerUtil.h"
#include "MemberOperand.h"
#include "Symbol.h"

namespace kavo {

// An instance member is handed to the super operand. A static member goes to the evalPort hook
// while evaluating, provided one is installed and the member is not owned by the eval support
// class.
GenOperand* ClassQualifierOperand::select(TreeNode* tree, Symbol* member) {
    if (!(member->flags & SymbolFlags::kStatic)) return superOperand()->select(tree, member);
    if (CompilerContext::instance().options.evaluating && evalPort.staticMember &&
        member->owner->fullName() != CompilerUtil::evalSupportName)
        return evalPort.staticMember(tree, member);
    return makeMemberOperand(tree, member, false, true);
}

}  // namespace kavo
