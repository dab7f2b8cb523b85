// CompilerEnvironment: making the predefined environment: basic types at start-up, core classes,
// constants and operators once at the first phase loop.
#include "CompilerEnvironment.h"

#include "ClassFileManager.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "OperatorSymbol.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "Type.h"
#include "TypeList.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace TypeTags;

// Shared by every environment: each run of makeBasicEnvironment stores a new symbol here, so a
// pointer kept from before that run no longer compares equal to it. It is null until the first
// environment is constructed.
Symbol* CompilerEnvironment::errorSymbol = nullptr;

namespace {

Name* intern(std::string_view text) {
    return Name::internByteArray(text);
}

// JVM opcodes of the operators.
enum Op : int {
    // Only the first value is written out; the rest count up from it, so the order of the names is
    // what makes them right. Arithmetic comes in groups of four (int, long, float, double): isub
    // is 100, imul 104 and ineg 116. Shifts and bit operations come in int and long pairs, from
    // ishl at 120 to lxor at 131. A name inserted in the middle would shift every opcode after it.
    iadd = 96,
    ladd,
    fadd,
    dadd,
    isub,
    lsub,
    fsub,
    dsub,
    imul,
    lmul,
    fmul,
    dmul,
    idiv,
    ldiv_,
    fdiv,
    ddiv,
    irem,
    lrem,
    frem,
    drem,
    ineg,
    lneg,
    fneg,
    dneg,
    ishl,
    lshl,
    ishr,
    lshr,
    iushr,
    lushr,
    iand,
    land,
    ior,
    lor,
    ixor,
    lxor,
    // Counting restarts here because the JVM's increment and conversion instructions lie between
    // lxor (131) and the comparisons. From here the values run on without a gap: ifeq is 153,
    // if_icmpeq 159 and if_acmpne 166.
    lcmp = 148,
    fcmpl,
    fcmpg,
    dcmpl,
    dcmpg,
    ifeq,
    ifne,
    iflt,
    ifge,
    ifgt,
    ifle,
    if_icmpeq,
    if_icmpne,
    if_icmplt,
    if_icmpge,
    if_icmpgt,
    if_icmple,
    if_acmpeq,
    if_acmpne
};

// Packs a compare and the branch that follows it into one int. 512 is larger than every opcode
// above and than the special codes 256 to 259, so dividing gives back the compare and the
// remainder gives the branch: lcmp with iflt is 148 * 512 + 155 = 75931. A plain opcode divides to
// 0, which tells the two forms apart.
constexpr int twoOps(int first, int branch) {
    return first * CompilerEnvironment::kTwoInstructionShift + branch;
}

}  // namespace

// Does only the part that needs no class file; the core classes and operators stay null or absent
// until buildEnvironment runs.
CompilerEnvironment::CompilerEnvironment() {
    makeBasicEnvironment();
}

// The order matters: the predefined class needs the root package as its owner, and the error
// symbol needs both anyType and the predefined class. Everything is allocated afresh, so pointers
// taken from an earlier environment do not refer to the new one.
void CompilerEnvironment::makeBasicEnvironment() {
    // 1. The tag tables and the root scope; every class symbol starts with the shared empty
    // member scope.
    TypeEnvironment::reset();
    emptyScope = new Scope(nullptr, nullptr);
    rootScope = new Scope(nullptr, nullptr);

    // 3. The root package and the predefined class that owns every predefined entry.
    rootPackage = new ClassSymbol(0, SymbolKinds::kPackage, nullptr, nullptr, nullptr);
    predefinedClass =
        new ClassSymbol(SymbolFlags::kPublic, SymbolKinds::kClass, nullptr, nullptr, rootPackage);
    // The predefined class gets a member scope of its own, because buildEnvironment enters symbols
    // into it. Entered into the shared empty scope, they would appear as members of every class
    // still using that scope.
    predefinedClass->members = new Scope(nullptr, predefinedClass);
    // The root scope was made before the class that owns it, so the owner is filled in here.
    rootScope->owner = predefinedClass;

    // 4. The basic types with their wrapper classes.
    byteType = Type::predefined(kByte, intern("byte"), u"Byte");
    shortType = Type::predefined(kShort, intern("short"), u"Short");
    charType = Type::predefined(kChar, intern("char"), u"Character");
    intType = Type::predefined(kInt, intern("int"), u"Integer");
    longType = Type::predefined(kLong, intern("long"), u"Long");
    floatType = Type::predefined(kFloat, intern("float"), u"Float");
    doubleType = Type::predefined(kDouble, intern("double"), u"Double");
    booleanType = Type::predefined(kBoolean, intern("boolean"), u"Boolean");
    voidType = Type::predefined(kVoid, intern("void"), u"Void");

    // 5. The class-tagged pseudo types (the provisional String type ends as the tag's entry),
    // null, the error and wildcard types and the error symbol.
    arrayClassType = Type::predefined(kClass, intern("Array"), nullptr);
    functionType = Type::predefined(kClass, intern("<function>"), nullptr);
    provisionalStringType = Type::predefined(kClass, intern("java.lang.String"), nullptr);
    nullType = Type::predefined(kNull, intern("null"), nullptr);
    anyType = Type::predefined(kAny, intern("<any>"), nullptr);
    anythingType = Type::predefined(kAnything, intern("<anything>"), nullptr);
    errorSymbol = new Symbol(SymbolFlags::kPublic | SymbolFlags::kStatic, 0x1f, intern("<error>"),
                             anyType, predefinedClass);

    // 6. The evaluator interface comes later; the array members get their owner when built.
    evaluatorContextClass = nullptr;
    arrayMembers = new Scope(nullptr, nullptr);
    predefinedScope = nullptr;
    // Clearing the results of an earlier build keeps old class symbols from being used before the
    // next buildEnvironment sets them again.
    objectClass = classClass = stringClass = throwableClass = errorClass = nullptr;
    runtimeExceptionClass = runtimeClass = nullptr;
    objectType = classType = stringType = throwableType = errorType = nullptr;
    runtimeExceptionType = nullptr;
    nullSymbol = trueSymbol = falseSymbol = lengthSymbol = nullptr;
    defaultThrown = nullptr;
    built = false;
}

// Looks up the class-file manager at each call, so the context must have one by the time
// buildEnvironment runs. Callers read the type of the result at once and do not test for null.
ClassSymbol* CompilerEnvironment::loadPredefinedClass(std::string_view fullName) {
    return CompilerContext::instance().classFileManager->getClass(intern(fullName));
}

// Needs predefinedScope, which is null until buildEnvironment has set it. A constant's value
// travels in its type, not in the symbol.
VariableSymbol* CompilerEnvironment::enterPredefinedVariable(std::string_view name, Type* type) {
    auto* v = new VariableSymbol(SymbolFlags::kPublic | SymbolFlags::kStatic | SymbolFlags::kFinal,
                                 intern(name), type, predefinedClass);
    predefinedScope->enter(v);
    return v;
}

// Operators with the same name are told apart by their operand types, as overloaded methods are:
// "+" alone is entered seven times with two operands. The null passed to MethodType::of stands
// where a list of thrown types would go, since an operator declares none.
OperatorSymbol* CompilerEnvironment::enterBinaryOperator(std::string_view name, Type* left,
                                                         Type* right, Type* result, int opcode) {
    auto* op =
        new OperatorSymbol(intern(name), MethodType::of({left, right}, result, nullptr), opcode);
    predefinedScope->enter(op);
    return op;
}

OperatorSymbol* CompilerEnvironment::enterUnaryOperator(std::string_view name, Type* operand,
                                                        Type* result, int opcode) {
    auto* op = new OperatorSymbol(intern(name), MethodType::of({operand}, result, nullptr), opcode);
    predefinedScope->enter(op);
    return op;
}

// Runs its main block once and sets built as the last step, so a fault while a class is loading
// leaves built false and the next call goes through the block again. The steps build on each
// other: the scope must exist before anything is entered, and Object and String must be loaded
// before the array members and operators that use their types.
void CompilerEnvironment::buildEnvironment() {
    if (!built) {
        // The predefined environment lives for the whole run.
        DeclarationArena::Use runLong(nullptr);
        // 2-3. The predefined scope and the basic type symbols in it.
        predefinedScope = predefinedClass->members;
        predefinedScope->owner = predefinedClass;
        // The nine basic types and the two pseudo types can now be found by name in the predefined
        // scope. The null type is left out; source code reaches it through the constant null,
        // entered below.
        for (Type* t : {byteType, shortType, charType, intType, longType, floatType, doubleType,
                        booleanType, voidType, anythingType, anyType})
            predefinedScope->enter(t->typeSymbol);

        // 4-5. The core classes; String also becomes the provisional String type's superclass.
        objectClass = loadPredefinedClass("java.lang.Object");
        objectType = objectClass->type;
        classClass = loadPredefinedClass("java.lang.Class");
        classType = classClass->type;
        stringClass = loadPredefinedClass("java.lang.String");
        stringType = stringClass->type;
        // The tag's entry is the provisional String type made by makeBasicEnvironment. With the
        // loaded class as its superclass, a walk up from a string constant's class reaches String
        // and then Object.
        typeByTag[kClass]->typeSymbol->superclass = stringClass;
        // A string constant is a String: final, so it is castable to no interface String lacks.
        typeByTag[kClass]->typeSymbol->flags |= stringClass->flags & SymbolFlags::kFinal;
        throwableClass = loadPredefinedClass("java.lang.Throwable");
        throwableType = throwableClass->type;
        errorClass = loadPredefinedClass("java.lang.Error");
        errorType = errorClass->type;
        runtimeExceptionClass = loadPredefinedClass("java.lang.RuntimeException");
        runtimeExceptionType = runtimeExceptionClass->type;
        // The option is read only while the environment is being built; turning it on after built
        // is set does not load this class.
        if (CompilerContext::instance().options.native)
            runtimeClass = loadPredefinedClass("tessaly.bin.runtime");

        // 6. Code may throw any Throwable where nothing else is said.
        defaultThrown = new TypeList(throwableType, nullptr);

        // 7. The array pseudo-class: a subclass of Object with length and clone.
        ClassSymbol* arrayClass = arrayClassType->typeSymbol;
        arrayClass->superclass = objectClass;
        arrayMembers->owner = arrayClass;
        // Takes in Object's members, so that a lookup on an array finds methods such as hashCode
        // and getClass too.
        arrayMembers->include(objectClass->members);
        arrayClass->members = arrayMembers;
        // Final but not static: each array has its own length, and code cannot assign to it.
        lengthSymbol = new VariableSymbol(SymbolFlags::kPublic | SymbolFlags::kFinal,
                                          intern("length"), intType, arrayClass);
        arrayMembers->enter(lengthSymbol);
        // Object's own clone is protected and declares CloneNotSupportedException. This entry is
        // public and declares no exception, so arrays can be cloned from any code without a
        // handler. Its owner is Object rather than the array pseudo-class, and its result is
        // Object.
        arrayMembers->enter(new MethodSymbol(SymbolFlags::kPublic, intern("clone"),
                                             MethodType::of({}, objectType, nullptr), objectClass));

        // 8. The predefined constants.
        nullSymbol = enterPredefinedVariable("null", nullType);
        // The type is a constant type holding 1 for true and 0 for false, so the value is known
        // wherever the type is.
        trueSymbol = enterPredefinedVariable("true", IntConstantType::of(kBoolean, 1));
        falseSymbol = enterPredefinedVariable("false", IntConstantType::of(kBoolean, 0));

        // 9-10. The operators; the environment is complete.
        enterOperators();
        built = true;
    }
    // 12. An evaluation needs the evaluator context interface, even after an ordinary build.
    if (CompilerContext::instance().options.evaluating && evaluatorContextClass == nullptr)
        evaluatorContextClass = loadPredefinedClass("tessaly.compiler.loader.IEvaluatorContext");
}

void CompilerEnvironment::enterOperators() {
    Type* const I = intType;
    Type* const J = longType;
    Type* const F = floatType;
    Type* const D = doubleType;
    Type* const Z = booleanType;
    Type* const S = stringType;
    Type* const O = objectType;

    // Unary plus needs no instruction. "~" carries the exclusive-or opcode because x ^ -1 flips
    // every bit: 5 ^ -1 is -6. Increment and decrement have rows for byte, short and char, as
    // their result keeps the variable's type, yet they use the int instructions, because the JVM
    // has no narrower arithmetic.
    const struct {
        const char* name;
        Type* operand;
        Type* result;
        int opcode;
    } unary[] = {
        {"+", I, I, kNoInstruction},
        {"+", J, J, kNoInstruction},
        {"+", F, F, kNoInstruction},
        {"+", D, D, kNoInstruction},
        {"-", I, I, ineg},
        {"-", J, J, lneg},
        {"-", F, F, fneg},
        {"-", D, D, dneg},
        {"~", I, I, ixor},
        {"~", J, J, lxor},
        {"++", byteType, byteType, iadd},
        {"++", shortType, shortType, iadd},
        {"++", charType, charType, iadd},
        {"++", I, I, iadd},
        {"++", J, J, ladd},
        {"++", F, F, fadd},
        {"++", D, D, dadd},
        {"--", byteType, byteType, isub},
        {"--", shortType, shortType, isub},
        {"--", charType, charType, isub},
        {"--", I, I, isub},
        {"--", J, J, lsub},
        {"--", F, F, fsub},
        {"--", D, D, dsub},
        {"!", Z, Z, kBooleanNot},
    };
    // A row added or removed without changing the constant in the header stops the build here.
    static_assert(sizeof(unary) / sizeof(unary[0]) == kUnaryOperatorCount);
    for (const auto& u : unary) enterUnaryOperator(u.name, u.operand, u.result, u.opcode);

    // Stands for an operand of whatever type in the two mixed "+" rows, so that a String on either
    // side makes the result a String.
    Type* const anything = anythingType;
    // There are no byte, short or char rows; such operands have to be widened to int first. A
    // shift's result has the type of its left operand, so an int shifted by a long count is still
    // an int. Float and double pick the compare that makes a NaN test false: fcmpg answers 1 for
    // NaN, so iflt does not branch for "<", while fcmpl answers -1, so ifgt does not branch for
    // ">". Boolean "&", "|" and "^" share the int instructions, and references are compared with
    // if_acmpeq and if_acmpne.
    const struct {
        const char* name;
        Type* left;
        Type* right;
        Type* result;
        int opcode;
    } binary[] = {
        {"+", I, I, I, iadd},
        {"+", J, J, J, ladd},
        {"+", F, F, F, fadd},
        {"+", D, D, D, dadd},
        {"+", S, S, S, kStringConcat},
        {"+", S, anything, S, kStringConcat},
        {"+", anything, S, S, kStringConcat},
        {"-", I, I, I, isub},
        {"-", J, J, J, lsub},
        {"-", F, F, F, fsub},
        {"-", D, D, D, dsub},
        {"*", I, I, I, imul},
        {"*", J, J, J, lmul},
        {"*", F, F, F, fmul},
        {"*", D, D, D, dmul},
        {"/", I, I, I, idiv},
        {"/", J, J, J, ldiv_},
        {"/", F, F, F, fdiv},
        {"/", D, D, D, ddiv},
        {"%", I, I, I, irem},
        {"%", J, J, J, lrem},
        {"%", F, F, F, frem},
        {"%", D, D, D, drem},
        {"&", I, I, I, iand},
        {"&", J, J, J, land},
        {"|", I, I, I, ior},
        {"|", J, J, J, lor},
        {"^", I, I, I, ixor},
        {"^", J, J, J, lxor},
        {"<<", I, I, I, ishl},
        {"<<", I, J, I, ishl},
        {"<<", J, I, J, lshl},
        {"<<", J, J, J, lshl},
        {">>", I, I, I, ishr},
        {">>", I, J, I, ishr},
        {">>", J, I, J, lshr},
        {">>", J, J, J, lshr},
        {">>>", I, I, I, iushr},
        {">>>", I, J, I, iushr},
        {">>>", J, I, J, lushr},
        {">>>", J, J, J, lushr},
        {"<", I, I, Z, if_icmplt},
        {"<", J, J, Z, twoOps(lcmp, iflt)},
        {"<", F, F, Z, twoOps(fcmpg, iflt)},
        {"<", D, D, Z, twoOps(dcmpg, iflt)},
        {">", I, I, Z, if_icmpgt},
        {">", J, J, Z, twoOps(lcmp, ifgt)},
        {">", F, F, Z, twoOps(fcmpl, ifgt)},
        {">", D, D, Z, twoOps(dcmpl, ifgt)},
        {"<=", I, I, Z, if_icmple},
        {"<=", J, J, Z, twoOps(lcmp, ifle)},
        {"<=", F, F, Z, twoOps(fcmpg, ifle)},
        {"<=", D, D, Z, twoOps(dcmpg, ifle)},
        {">=", I, I, Z, if_icmpge},
        {">=", J, J, Z, twoOps(lcmp, ifge)},
        {">=", F, F, Z, twoOps(fcmpl, ifge)},
        {">=", D, D, Z, twoOps(dcmpl, ifge)},
        {"==", I, I, Z, if_icmpeq},
        {"==", J, J, Z, twoOps(lcmp, ifeq)},
        {"==", F, F, Z, twoOps(fcmpl, ifeq)},
        {"==", D, D, Z, twoOps(dcmpl, ifeq)},
        {"==", Z, Z, Z, if_icmpeq},
        {"==", O, O, Z, if_acmpeq},
        {"!=", I, I, Z, if_icmpne},
        {"!=", J, J, Z, twoOps(lcmp, ifne)},
        {"!=", F, F, Z, twoOps(fcmpl, ifne)},
        {"!=", D, D, Z, twoOps(dcmpl, ifne)},
        {"!=", Z, Z, Z, if_icmpne},
        {"!=", O, O, Z, if_acmpne},
        {"&", Z, Z, Z, iand},
        {"|", Z, Z, Z, ior},
        {"^", Z, Z, Z, ixor},
        {"&&", Z, Z, Z, kConditionalAnd},
        {"||", Z, Z, Z, kConditionalOr},
    };
    static_assert(sizeof(binary) / sizeof(binary[0]) == kBinaryOperatorCount);
    for (const auto& b : binary) enterBinaryOperator(b.name, b.left, b.right, b.result, b.opcode);
}

}  // namespace kavo
