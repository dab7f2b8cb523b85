// CompilerEnvironment: the predefined environment of the Java language (basic types, root scope,
// core classes, predefined constants, the array pseudo-class and every operator with its opcode).
#pragma once

#include <string_view>

#include "TypeEnvironment.h"

namespace kavo {

class ClassSymbol;
class OperatorSymbol;
class Scope;
class Symbol;
class Type;
class TypeList;
class VariableSymbol;

// The fields types, symbols and scopes read themselves (typeByTag, boxClassName, rootPackage,
// predefinedClass, arrayClassType, arrayMembers, functionType, emptyScope, anyType, anythingType,
// nestedClasses) are the statics inherited from TypeEnvironment; the context fills them. The
// unique-type tables (array, method and constant types) live with their type classes.
class CompilerEnvironment : public TypeEnvironment {
  public:
    // Makes the part that needs no class file: tag tables, root scope and package, the
    // predefined class, the basic types, "Array", "<function>", the provisional String type,
    // "null", "<any>", "<anything>" and the error symbol (the shared TypeEnvironment fields are
    // overwritten).
    CompilerEnvironment();
    virtual ~CompilerEnvironment() = default;
    CompilerEnvironment(const CompilerEnvironment&) = delete;
    CompilerEnvironment& operator=(const CompilerEnvironment&) = delete;

    // Builds the rest once (core classes, array members, constants, operators); throws
    // ClassFormatFault or IOFault when a core class cannot be read, leaving `built` false.
    // Loads the evaluator context interface on every call while Options.evaluating is set.
    virtual void buildEnvironment();

    // A public static final variable of the predefined class, entered into the predefined scope.
    VariableSymbol* enterPredefinedVariable(std::string_view name, Type* type);
    // Operators: public static methods of the predefined class carrying their opcode.
    OperatorSymbol* enterBinaryOperator(std::string_view name, Type* left, Type* right,
                                        Type* result, int opcode);
    OperatorSymbol* enterUnaryOperator(std::string_view name, Type* operand, Type* result,
                                       int opcode);
    // The class-file manager's getClass of the interned name.
    ClassSymbol* loadPredefinedClass(std::string_view fullName);

    // Operator opcodes beyond the JVM's: string concatenation, boolean not, && and ||; a
    // comparison needing two instructions carries first * 512 + branch.
    static constexpr int kStringConcat = 256;
    static constexpr int kBooleanNot = 257;
    static constexpr int kConditionalAnd = 258;
    static constexpr int kConditionalOr = 259;
    static constexpr int kNoInstruction = 0;
    static constexpr int kTwoInstructionShift = 512;
    // The number of one- and two-operand operator entries.
    static constexpr int kUnaryOperatorCount = 25;
    static constexpr int kBinaryOperatorCount = 74;

    // The outermost scope (no parent); its owner is the predefined class.
    Scope* rootScope = nullptr;

    // The nine basic types.
    Type* byteType = nullptr;
    Type* shortType = nullptr;
    Type* charType = nullptr;
    Type* intType = nullptr;
    Type* longType = nullptr;
    Type* floatType = nullptr;
    Type* doubleType = nullptr;
    Type* booleanType = nullptr;
    Type* voidType = nullptr;
    // "java.lang.String" made before any class file is read (string constants' class type);
    // its symbol gets the loaded String class as superclass.
    Type* provisionalStringType = nullptr;
    Type* nullType = nullptr;  // "null" (tag 15)

    // The core classes and their types, set by buildEnvironment.
    ClassSymbol* objectClass = nullptr;
    ClassSymbol* classClass = nullptr;
    ClassSymbol* stringClass = nullptr;
    ClassSymbol* throwableClass = nullptr;
    ClassSymbol* errorClass = nullptr;  // java.lang.Error
    ClassSymbol* runtimeExceptionClass = nullptr;
    ClassSymbol* runtimeClass = nullptr;  // "tessaly.bin.runtime", only with -native
    Type* objectType = nullptr;
    Type* classType = nullptr;
    Type* stringType = nullptr;
    Type* throwableType = nullptr;
    Type* errorType = nullptr;  // java.lang.Error (the erroneous type is anyType)
    Type* runtimeExceptionType = nullptr;

    // The predefined constants null, true and false.
    VariableSymbol* nullSymbol = nullptr;
    VariableSymbol* trueSymbol = nullptr;
    VariableSymbol* falseSymbol = nullptr;

    // "tessaly.compiler.loader.IEvaluatorContext"; only once an evaluation asked for it.
    ClassSymbol* evaluatorContextClass = nullptr;
    // What code may throw where nothing else is said: java.lang.Throwable alone.
    TypeList* defaultThrown = nullptr;
    // The array pseudo-class's field length (its method clone is in arrayMembers too).
    VariableSymbol* lengthSymbol = nullptr;
    // The predefined class's member scope: basic type symbols, constants, operators.
    Scope* predefinedScope = nullptr;
    // True once buildEnvironment has completed.
    bool built = false;

    // Flags public static, kind every kind (0x1f), name "<error>", type "<any>", owner the
    // predefined class: what name resolution answers for an erroneous name.
    static Symbol* errorSymbol;

    // Makes the class-file-free part again and clears `built` (a fresh environment for tests
    // that changed the shared TypeEnvironment fields).
    void makeBasicEnvironment();

  private:
    void enterOperators();
};

}  // namespace kavo
