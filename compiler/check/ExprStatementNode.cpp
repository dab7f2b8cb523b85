// ExprStatementNode: attribution and code of an expression used as a statement.
#include "ExprStatementNode.h"

#include "CodeGenState.h"
#include "GenOperand.h"
#include "IdentifierNode.h"
#include "MethodCallNode.h"
#include "NameResolver.h"
#include "OperatorSymbol.h"
#include "TypeEnvironment.h"

namespace kavo {

namespace {

constexpr int kValueKinds = 20;
constexpr int kConstructorCallKinds = 32;

// A call whose method is an identifier bound to a predefined operator with an instruction.
bool isOperatorCall(TreeNode* expr) {
    if (expr->tag != TreeTags::kCall) return false;
    TreeNode* method = static_cast<MethodCallNode*>(expr)->method;
    if (method->tag != TreeTags::kIdent) return false;
    auto* op = dynamic_cast<OperatorSymbol*>(static_cast<IdentifierNode*>(method)->sym);
    return op != nullptr && op->opcode != 0;
}

}  // namespace

Type* ExprStatementNode::attr(CheckContext* env, int kindMask, Type* expected) {
    if (kindMask != kConstructorCallKinds &&
        !NameResolver::checkKinds(position, kValueKinds, kindMask)) {
        type = TypeEnvironment::anyType;
        return type;
    }
    expr->attr(env, kindMask, TypeEnvironment::anythingType);
    // The value of a statement is dropped: i++ becomes ++i, whose code is shorter.
    if (expr->tag == TreeTags::kPostInc || expr->tag == TreeTags::kPostDec) expr->tag -= 2;
    type = expected;
    return type;
}

GenOperand* ExprStatementNode::gen(CodeGenState* state) {
    CodeGenState::beginStatement(position);
    if (replacement != nullptr && isOperatorCall(expr)) {
        replacement->genDrop(state);
    } else {
        expr->genDrop(state);
    }
    return GenOperand::noneOperand();
}

}  // namespace kavo
