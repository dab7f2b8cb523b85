// NativeLowering's calls: method calls, instance and array creation, array initialisers, type
// tests and casts, string conversion and concatenation.
#include "ArrayInitNode.h"
#include "BE.h"
#include "BackEndKinds.h"
#include "BinaryOpNode.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "IdentifierNode.h"
#include "MethodCallNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "NewArrayNode.h"
#include "NewInstanceNode.h"
#include "SelectNode.h"
#include "Type.h"
#include "TypeTags.h"
#include "TypeTestNode.h"

namespace kavo {

using namespace BackEndKinds;

namespace {

// Builds back-end nodes, passed around as integer handles, with 0 standing for no node or the end
// of an argument list. A typical call takes shape in fixed steps: the arguments are lowered
// against the callee's parameter types, symbolHandle processes the callee, and only then is its
// slot() read into an NK_CALL node. A receiver or new object goes in front of the other arguments.
// Concatenation is built from such calls too, since stringConversion wraps each operand and
// concatNode joins the results. The lowering methods hand on the type their caller expects, so
// that the result can be converted to it.
const NativeTransformer::PrimitiveHandles& prim() {
    return NativeTransformer::primitives();
}

bool isStatic(const Symbol* s) {
    return (s->flags & SymbolFlags::kStatic) != 0;
}

// The symbol a name or selection denotes when it names a class.
bool namesClass(TreeNode* tree) {
    Symbol* s = nullptr;
    if (tree->tag == TreeTags::kIdent) s = static_cast<IdentifierNode*>(tree)->sym;
    if (tree->tag == TreeTags::kSelect) s = static_cast<SelectNode*>(tree)->sym;
    return s != nullptr && s->kind == SymbolKinds::kClass;
}

// A method type without an argument list yields the shared empty vector. It is static because the
// function returns a reference, which would dangle if it were a local.
const std::vector<Type*>& parameterTypes(Symbol* m) {
    static const std::vector<Type*> none;
    const std::vector<Type*>* args = m->type->argTypes();
    return args != nullptr ? *args : none;
}

}  // namespace

// Yields the receiver for an instance method, or 0 when the call must run on this without table
// dispatch, as in super.f() or a call qualified by a class name. lowerCall turns that 0 back into
// this. A plain name, such as f(), gives this directly and keeps normal dispatch.
int32_t NativeLowering::receiverOf(TreeNode* method, const LoweringContext& context) {
    switch (method->tag) {
        case TreeTags::kIdent:
        case TreeTags::kThis:
        case TreeTags::kSuper: return context.thisHandle;
        case TreeTags::kSelect: {
            TreeNode* qualifier = static_cast<SelectNode*>(method)->selected;
            if (qualifier->tag == TreeTags::kSuper || namesClass(qualifier)) return 0;
            return lowerExpression(qualifier, nullptr, context);
        }
        default: throw CompilerFault();
    }
}

// Puts the call together from the back: arguments first, then the receiver as a new head cell, and
// last the qualifier's effect around the whole node. The callee starts as the symbol's own slot
// and is replaced by an imported procedure where the target is already fixed.
int32_t NativeLowering::lowerCall(TreeNode* tree, Type* expected,
                                  const LoweringContext& context) {
    auto* call = static_cast<MethodCallNode*>(tree);
    Symbol* m = MethodCallNode::methodSymbol(call->method);
    CompilerUtil::check(m != nullptr && m->kind == SymbolKinds::kMethod);
    // A static method called through an expression still evaluates the expression, first.
    int32_t effect = isStatic(m) ? staticQualifier(call->method, context) : 0;
    int32_t args = paramArgList(call->args, parameterTypes(m), context, call->checkedOuter);
    // Called for its effect, as the result is dropped. Keep it ahead of the slot() read below.
    symbolHandle(m, context);
    // An instance method's slot holds its method symbol (dispatched through the table); a
    // static method's its procedure.
    int32_t callee = m->slot();
    // With x.f(1), the list holding 1 becomes x, 1 and the slot stays as it is, so the call is
    // dispatched. With super.f(1), receiverOf gives 0, so this becomes the head and the callee is
    // the imported procedure; dispatching there could land in an override instead. A private or
    // final method also gets a direct procedure, but keeps its own receiver.
    if (!isStatic(m)) {
        int32_t receiver = receiverOf(call->method, context);
        if (receiver == 0) {
            receiver = context.thisHandle;
            callee = importedProc(static_cast<MethodSymbol*>(m), context);
        } else if ((m->flags & (SymbolFlags::kPrivate | SymbolFlags::kFinal)) != 0) {
            callee = importedProc(static_cast<MethodSymbol*>(m), context);
        }
        args = argCell(receiver, args);
    }
    return afterEffect(effect, makeExprNode(NK_CALL, tree, callee, args, expected, context),
                       expected, tree);
}

// Nests two calls: the allocator, given the class's method-table symbol, returns the object, and
// that call is the first argument of the constructor call. The constructor call is the node
// returned, so its result serves as the value of the whole expression.
int32_t NativeLowering::lowerNewInstance(TreeNode* tree, Type* expected,
                                         const LoweringContext& context) {
    auto* node = static_cast<NewInstanceNode*>(tree);
    Type* T = tree->type;
    Symbol* allocate = entryPoint(names_.javaAlloc, T);
    CompilerUtil::check(allocate != nullptr);
    // Needs a statement of its own. C++ leaves the evaluation order of function arguments open, so
    // inside the call below slot() might be read first.
    symbolHandle(allocate, context);
    int32_t object = BE::genOpNode(NK_CALL, 16, typeHandle(T, context), allocate->slot(),
                                   argCell(vmtSymbolOf(T, context), 0));
    Symbol* k = node->constructor;
    CompilerUtil::check(k != nullptr && k->kind == SymbolKinds::kMethod);
    int32_t args = paramArgList(node->args, parameterTypes(k), context, node->checkedOuter);
    symbolHandle(k, context);
    return makeExprNode(NK_CALL, tree, k->slot(), argCell(object, args), expected, context);
}

// The allocator depends on how many dimension expressions are given and on the element type: new
// String[3] asks for java_alloc_array_1a. Each dimension is lowered as an int. Passing E to
// entryPoint lets a class element supply its own allocator under the unsafe option.
int32_t NativeLowering::lowerNewArray(TreeNode* tree, Type* expected,
                                      const LoweringContext& context) {
    auto* node = static_cast<NewArrayNode*>(tree);
    Type* A = tree->type;
    Type* E = A->elementType();
    Symbol* allocate =
        entryPoint(arrayEntryName(static_cast<int>(node->dims.size()), E), E);
    CompilerUtil::check(allocate != nullptr);
    vmtSymbolOf(A, context);
    symbolHandle(allocate, context);
    return makeExprNode(NK_CALL, tree, allocate->slot(),
                        argList(node->dims, CompilerContext::instance().intType, context),
                        expected, context);
}

// Lays the elements out in one array constructor node and passes that to a runtime routine which
// makes the array. Primitive elements need their size as an extra argument, while references go to
// a separate routine without it.
int32_t NativeLowering::lowerArrayInit(TreeNode* tree, Type* expected,
                                       const LoweringContext& context) {
    auto* node = static_cast<ArrayInitNode*>(tree);
    CompilerContext& cx = CompilerContext::instance();
    Type* A = tree->type;
    Type* E = A->elementType();
    int32_t count = static_cast<int32_t>(node->elems.size());
    int32_t elementSize = NativeTransformer::elementSize(E);
    bool references = E->tag >= TypeTags::kClass;
    Symbol* allocate = cx.runtimeClass == nullptr
                           ? nullptr
                           : NameResolver::lookupMember(
                                 cx.runtimeClass, references ? names_.allocObjArrayConstr
                                                             : names_.allocArrayConstr);
    CompilerUtil::check(allocate != nullptr && allocate->kind == SymbolKinds::kMethod);
    vmtSymbolOf(A, context);
    // The constructor's type is sized in bytes: three elements of 4 bytes make 12.
    int32_t arrayType =
        BE::genArrayType(count * elementSize, prim().cardinal, typeHandle(E, context));
    int32_t constructor =
        BE::genOpNode(NK_ARRAY_CONSTRUCTOR, 16, arrayType, argList(node->elems, E, context), 0);
    // The list grows from its tail, so the cells added last come first. Three 4-byte primitives
    // give the arguments 3, 4, constructor; two references give 2, constructor.
    int32_t args = argCell(constructor, 0);
    if (!references)
        args = argCell(BE::genConstNode(NK_CONST, 4, prim().intType, elementSize), args);
    args = argCell(BE::genConstNode(NK_CONST, 4, prim().intType, count), args);
    symbolHandle(allocate, context);
    return makeExprNode(NK_CALL, tree, allocate->slot(), args, expected, context);
}

// Class and array targets get a node that tests the object at run time against T's method-table
// symbol: NK_IS_CLASS for instanceof, NK_AS_CLASS for a cast. Other targets need only a conversion
// of the value.
int32_t NativeLowering::lowerTypeTest(TreeNode* tree, Type* expected,
                                      const LoweringContext& context) {
    auto* node = static_cast<TypeTestNode*>(tree);
    Type* T = node->clazz->type;
    if (T->tag == TypeTags::kClass || T->tag == TypeTags::kArray) {
        int32_t e = lowerExpression(node->expr, nullptr, context);
        int32_t kind;
        if (tree->tag == TreeTags::kInstanceOf) {
            // This only warns; the test node is still built.
            if (T->tag == TypeTags::kArray)
                lowerWarning("implementation restriction: cannot typetest wrt array");
            kind = NK_IS_CLASS;
        } else {
            // Under the unsafe option a reference cast becomes a plain conversion, with no
            // run-time check.
            if (CompilerContext::instance().options.unsafe)
                return convertTo(e, node->expr->type, expected, context);
            kind = NK_AS_CLASS;
        }
        typeHandle(T, context);
        return makeExprNode(kind, tree, e, vmtSymbolOf(T, context), expected, context);
    }
    return convertTo(lowerExpression(node->expr, T, context), tree->type, expected, context);
}

// Calls the valueOf overload chosen by the operand's static type. A String operand takes this path
// too, so a null one is turned into text before concat could be called on it.
int32_t NativeLowering::stringConversion(TreeNode* operand, const LoweringContext& context) {
    CompilerContext& cx = CompilerContext::instance();
    Type* type = operand->type;
    // Null and arrays convert as objects: valueOf(char[]) would give the characters instead
    // of the array's own text.
    Type* lookup = type->tag == TypeTags::kNull || type->tag == TypeTags::kArray ? cx.objectType
                                                                                 : type;
    Symbol* m = NameResolver::resolveInternalMethod(cx.stringClass, names_.valueOf, lookup);
    CompilerUtil::check(m->kind == SymbolKinds::kMethod);
    int32_t args = paramArgList({operand}, parameterTypes(m), context);
    symbolHandle(m, context);
    return BE::genOpNode(NK_CALL, 16, typeHandle(cx.stringType, context), m->slot(), args);
}

// The same conversion for a value that is already lowered. lowerRecomputed needs it for string +=,
// where lowering the left side again from its tree could repeat its effects. The check on the
// parameter count guards the [0] index after it.
int32_t NativeLowering::stringConversionOf(int32_t node, Type* type,
                                           const LoweringContext& context) {
    CompilerContext& cx = CompilerContext::instance();
    Type* lookup = type->tag == TypeTags::kNull || type->tag == TypeTags::kArray ? cx.objectType
                                                                                 : type;
    Symbol* m = NameResolver::resolveInternalMethod(cx.stringClass, names_.valueOf, lookup);
    CompilerUtil::check(m->kind == SymbolKinds::kMethod && parameterTypes(m).size() == 1);
    int32_t arg = argCell(convertTo(node, type, parameterTypes(m)[0], context), 0);
    symbolHandle(m, context);
    return BE::genOpNode(NK_CALL, 16, typeHandle(cx.stringType, context), m->slot(), arg);
}

// Calls concat with left as the receiver, the first cell, and right as its one argument. Both must
// already be strings.
int32_t NativeLowering::concatNode(int32_t left, int32_t right, const LoweringContext& context) {
    CompilerContext& cx = CompilerContext::instance();
    Symbol* m = NameResolver::resolveInternalMethod(cx.stringClass, names_.concat, cx.stringType);
    CompilerUtil::check(m->kind == SymbolKinds::kMethod);
    symbolHandle(m, context);
    return BE::genOpNode(NK_CALL, 16, typeHandle(cx.stringType, context), m->slot(),
                         argCell(left, argCell(right, 0)));
}

// Wraps both operands in valueOf and joins them. For s + 1 the result is concat(valueOf(s),
// valueOf(1)). In a chain such as a + b + c, the left operand is itself a concatenation and is
// converted like any other string.
int32_t NativeLowering::lowerConcat(TreeNode* tree, Type* expected,
                                    const LoweringContext& context) {
    auto* node = static_cast<BinaryOpNode*>(tree);
    int32_t right = stringConversion(node->rhs, context);
    int32_t left = stringConversion(node->lhs, context);
    return convertTo(concatNode(left, right, context), tree->type, expected, context);
}

}  // namespace kavo
