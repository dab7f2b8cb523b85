// EvalContextCalls: invokeinterface of the context's members, looked up by name.
#include "EvalContextCalls.h"

#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "ConstOperand.h"
#include "MemberOperand.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "Type.h"
#include "TypeTags.h"

namespace kavo {

namespace {

// Emits the interface calls through which generated expression code reaches a debugged frame.
// contextMethod resolves a name to a method of the evaluator context class, and call invokes it on
// operands that are already on the stack. getField and getStatic push their receiver and names
// themselves, whereas getIndexed, getValue and setValue rely on the caller having pushed
// everything. Accessor names are spelled from the type's tag, so an int is read through
// getIntValue; a null type counts as a class type and takes the Object form.
const char* valueKind(Type* type) {
    switch (type ? type->tag : TypeTags::kClass) {
        case TypeTags::kByte:
            return "Byte";
        case TypeTags::kChar:
            return "Char";
        case TypeTags::kShort:
            return "Short";
        case TypeTags::kInt:
            return "Int";
        case TypeTags::kLong:
            return "Long";
        case TypeTags::kFloat:
            return "Float";
        case TypeTags::kDouble:
            return "Double";
        case TypeTags::kBoolean:
            return "Boolean";
        default:
            return "Object";
    }
}

void pushString(Name* text) {
    GenOperand::makeConstOperand(StringConstantType::of(TypeTags::kClass, text->toString()))
        ->load(nullptr);
}

}  // namespace

MethodSymbol* EvalContextCalls::contextMethod(const std::string& name) {
    ClassSymbol* c = CompilerContext::instance().evaluatorContextClass;
    if (c && c->members) {
        Name* n = Name::internByteArray(std::string_view(name));
        // Symbols of other kinds under the same name are stepped over and the first method wins,
        // so overloads would not be told apart.
        for (Symbol* s = c->members->lookup(n); s && s->scope; s = s->nextSameName()) {
            if (s->kind == SymbolKinds::kMethod) return static_cast<MethodSymbol*>(s);
        }
    }
    // Reached when the context class is not set, when it has no member scope, and when no method
    // bears the name.
    throw CompilerFault("non-existing eval context field: " + name);
}

std::string EvalContextCalls::getValueName(Type* type) {
    return std::string("get") + valueKind(type) + "Value";
}

std::string EvalContextCalls::setValueName(Type* type) {
    return std::string("set") + valueKind(type) + "Value";
}

void EvalContextCalls::call(TreeNode* tree, const std::string& name) {
    GenOperand::makeMemberOperand(tree, contextMethod(name))->invoke();
}

void EvalContextCalls::loadContext() {
    CodeGenState::emitOp(43);
}

void EvalContextCalls::getField(TreeNode* tree, GenOperand* receiver, Name* name) {
    // A null receiver stands for the frame itself, so the name is then that of a frame variable.
    // Either way the receiver has to be pushed before the name, because an interface call expects
    // it below its arguments.
    if (receiver) {
        receiver->load(CompilerContext::instance().objectType);
    } else {
        loadContext();
    }
    pushString(name);
    call(tree, "getField");
}

void EvalContextCalls::getStatic(TreeNode* tree, Name* className, Name* fieldName) {
    loadContext();
    pushString(className);
    pushString(fieldName);
    call(tree, "getStatic");
}

void EvalContextCalls::getIndexed(TreeNode* tree) {
    call(tree, "getIndexed");
}

void EvalContextCalls::getValue(TreeNode* tree, Type* type) {
    call(tree, getValueName(type));
}

void EvalContextCalls::setValue(TreeNode* tree, Type* type) {
    call(tree, setValueName(type));
}

}  // namespace kavo
