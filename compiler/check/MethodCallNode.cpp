// MethodCallNode: attribution and code of method calls and explicit constructor calls.
#include "MethodCallNode.h"

#include "ClassFileManager.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "GenOperand.h"
#include "MemberOperand.h"
#include "Name.h"
#include "CompilerUtil.h"
#include "ExprSupport.h"
#include "IdentifierNode.h"
#include "MethodType.h"
#include "NameResolver.h"
#include "SelectNode.h"
#include "Symbol.h"
#include "ThisSuperNode.h"
#include "TypeList.h"

namespace kavo {

using namespace expr;

namespace {

// Attributes a call by typing its arguments, wrapping them in a scratch method type and passing
// that to the method tree as the expected type, which drives the overload lookup. The scratch
// types are recycled through this free list. Generation then emits the callee's qualifier, the
// converted arguments and the invocation, in that order.
std::vector<MethodType*> freeCallTypes;

// Every thrown list is covered by it, so that a call type accepts any method's throws clause.
TypeList* anythingThrown() {
    static TypeList* list = nullptr;
    // The list is rebuilt when the "anything" type is a different object than last time, so it
    // never keeps a stale head.
    if (!list || list->head != anythingType()) list = new TypeList(anythingType(), nullptr);
    return list;
}

}  // namespace

MethodType* MethodCallNode::callType(const std::vector<Type*>& argTypes) {
    // The free list can run empty because calls nest: an argument that is itself a call takes its
    // own scratch type.
    if (freeCallTypes.empty()) return new MethodType(argTypes, anythingType(), anythingThrown(), 0);
    MethodType* t = freeCallTypes.back();
    freeCallTypes.pop_back();
    t->args = argTypes;
    t->result = anythingType();
    t->thrown = anythingThrown();
    return t;
}

// The type is overwritten by a later callType, so no one may hold on to it after this.
void MethodCallNode::releaseCallType(MethodType* t) {
    freeCallTypes.push_back(t);
}

Symbol* MethodCallNode::methodSymbol(TreeNode* method) {
    switch (method->tag) {
        case TreeTags::kIdent:
            return static_cast<IdentifierNode*>(method)->sym;
        case TreeTags::kSelect:
            return static_cast<SelectNode*>(method)->sym;
        case TreeTags::kThis:
        case TreeTags::kSuper:
            // For this(...) and super(...) the symbol is the constructor called, not the this or
            // super variable.
            return static_cast<ThisSuperNode*>(method)->constructor;
        default:
            return nullptr;
    }
}

Type* MethodCallNode::attr(CheckContext* env, int kinds, Type* expected) {
    const bool ctorCall = kinds == KindBits::kConstructorCall;
    CheckContext* argEnv = env;
    if (ctorCall) {
        // Only the arguments see the constructor-call context; the method tree is attributed in
        // the plain one.
        argEnv = CheckContext::makeDerived(env, this);
        argEnv->inCtorCall = true;
    }
    std::vector<Type*> argTypes;
    argTypes.reserve(args.size());
    // Arguments come before the method, since their types select the overload.
    for (TreeNode* arg : args)
        argTypes.push_back(arg->attr(argEnv, KindBits::kAnyValue, anythingType()));

    MethodType* scratch = callType(argTypes);
    Type* methodType = anyType();
    if (ctorCall) {
        methodType = method->attr(env, KindBits::kConstructorCall, scratch);
        // What the called constructor throws must be handled by the constructor calling it.
        NameResolver::checkHandled(position, methodType, env->thrown);
    } else if (NameResolver::checkKinds(position, KindBits::kAnyValue, kinds)) {
        methodType = method->attr(env, KindBits::kMethod, scratch);
        NameResolver::checkHandled(position, methodType, env->thrown);
    }
    // Guards the reuse: a lookup that changed the shared scratch type would spoil later calls.
    CompilerUtil::check(scratch->result == anythingType());
    releaseCallType(scratch);

    if (methodType->tag == TypeTags::kMethod) {
        type = NameResolver::checkType(position, methodType->resultType(), expected);
    } else {
        // After a failed lookup the call takes the any type.
        type = anyType();
    }
    return type;
}

void MethodCallNode::genArguments(Type* methodType, const std::vector<TreeNode*>& args,
                                  CodeGenState* state, TreeNode* checked) {
    // There must be at least as many parameter types as arguments, as they are paired by index.
    const std::vector<Type*>& params = *methodType->argTypes();
    for (size_t i = 0; i < args.size(); ++i) {
        genConverted(args[i], params[i], state);
        if (args[i] == checked) {
            // dup; invokevirtual getClass; pop: a null outer instance throws here, before the
            // object is made.
            CompilerContext& cx = CompilerContext::instance();
            ClassSymbol* object = cx.classFileManager->getClass(
                Name::internByteArray(std::string_view("java.lang.Object")));
            Symbol* getClass = NameResolver::findMethod(
                nullptr, object, Name::internByteArray(std::string_view("getClass")), {});
            // Without a usable getClass the null check is left out and the argument stays as it
            // is.
            if (getClass->kind != SymbolKinds::kMethod) continue;
            CodeGenState::emitOp(89);  // dup
            // Dropping the result of getClass leaves the original argument on the stack.
            GenOperand::makeMemberOperand(nullptr, getClass)->invoke()->drop(params[i]);
        }
    }
}

GenOperand* MethodCallNode::gen(CodeGenState* state) {
    Symbol* m = methodSymbol(method);
    const Name* excluded = context().options.excludeName;
    // Constructor calls are not matched here, so they are still generated. Only void methods
    // qualify, because no surrounding expression waits for a value.
    if (excluded && (method->tag == TreeTags::kIdent || method->tag == TreeTags::kSelect) &&
        m->type->resultType()->tag == TypeTags::kVoid && m->owner &&
        m->owner->fullName() == excluded) {
        // Calls of void methods of the excluded class vanish with their arguments.
        return GenOperand::noneOperand();
    }
    // The qualifier must be generated before the arguments, as the invocation expects it beneath
    // them.
    GenOperand* callee = method->gen(state);
    genArguments(m->type, args, state, checkedOuter);
    callee->invoke();
    return m->type->resultType()->tag == TypeTags::kVoid ? GenOperand::noneOperand()
                                                         : GenOperand::stackOperand();
}

}  // namespace kavo
