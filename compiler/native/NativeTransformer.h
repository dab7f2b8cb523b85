// NativeTransformer: gives every Java type, class, field, method and constant the back-end object
// that stands for it, once per class compilation (kept in the slot of the type or symbol).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LoweringContext.h"

namespace kavo {

class ClassSymbol;
class MethodSymbol;
class Name;
class Symbol;
class Type;
class VariableSymbol;

// The interfaces a class implements with the first table slot of each, in the order they were
// entered (so one source gives one trace on every run).
class InterfaceSlots {
  public:
    bool contains(const ClassSymbol* i) const;
    // Enters i with its first slot unless it has an entry already.
    void enterIfAbsent(ClassSymbol* i, int32_t firstSlot);
    const std::vector<std::pair<ClassSymbol*, int32_t>>& entries() const { return entries_; }

  private:
    std::vector<std::pair<ClassSymbol*, int32_t>> entries_;
};

class NativeTransformer {
  public:
    // The parameter flag of variable symbols.
    static constexpr int kParameterFlag = 0x200000;
    // The byte size of the open element array of native arrays.
    static constexpr int32_t kElementArrayBound = 0x7ffffff3;

    // The statics of the class: the variable "elements" of native arrays. Called at start-up.
    static void initStatics();
    // Forgets what the run before learned about classes and methods (at the start of a run).
    static void resetRun();

    // Makes the primitive type handles of a new class compilation, marks the primitive types'
    // symbols (slot -2), fills the typecode table and empties the imported-class list.
    static void declarePrimitiveTypes();

    // The type's handle: 0 for none; made on first request (class and array types become object
    // types bound to their class's symbol).
    static int32_t transType(Type* type, const LoweringContext& context);
    // The symbol's handle (0 for null): classes, fields and variables, methods.
    static int32_t transDefinition(Symbol* symbol, const LoweringContext& context);

    // A new back-end unit for a class type; the class's unitSymbol is set.
    static int32_t transUnit(Type* classType);
    // The class's full name with '.' replaced by '_' (java.lang.Object -> java_lang_Object).
    static Name* unitName(ClassSymbol* c);
    // The back-end value of a constant type: an int itself, a long or double constant's handle,
    // 0 for the null type.
    static int32_t transConstant(Type* constantType);
    // Gives c a table slot for each interface method it implements (first the interfaces of
    // its superclasses, super-interfaces before their subinterfaces) and enters each interface
    // with its first slot.
    static void addInterfaceFields(ClassSymbol* c, const LoweringContext& context,
                                   InterfaceSlots& table);

    static int32_t elementSizeLog2(Type* type);
    static int32_t elementSize(Type* type) { return 1 << elementSizeLog2(type); }
    // 4 for an abstract class, 16 for an interface, else 0.
    static int32_t classKindFlags(ClassSymbol* c);

    // The primitive type handles of the current class compilation.
    struct PrimitiveHandles {
        int32_t intType = 0, nonNegativeInt = 0, longType = 0, nonNegativeLong = 0,
                floatType = 0, doubleType = 0, byteType = 0, charType = 0, shortType = 0,
                voidType = 0, pointerToVoid = 0, booleanType = 0, longString = 0, cardinal = 0;
    };
    static const PrimitiveHandles& primitives() { return handles; }
    // The handle for a truncated type code (int, long, float, double, pointer, byte, char, short).
    static int32_t typecodeHandle(int32_t code);
    // The classes imported into the current class compilation, the most recent first.
    static const std::vector<ClassSymbol*>& importedClasses() { return imported; }
    // The variable "elements" of native arrays.
    static VariableSymbol* elementsSymbol() { return elements; }

  private:
    static PrimitiveHandles handles;
    static int32_t typecodes[8];
    static std::vector<ClassSymbol*> imported;
    static VariableSymbol* elements;

    // What is learned about a class or method once per run, though every class compilation
    // translates it again (its back-end objects die with the compilation): a class's members in
    // the order they were entered (valid while the member scope's newest entry is the same), the
    // method a method overrides, and the names of imported procedures' parameters.
    struct MemberList {
        Symbol* newest = nullptr;
        std::shared_ptr<const std::vector<Symbol*>> members;
    };
    static std::unordered_map<const ClassSymbol*, MemberList> memberLists;
    static std::unordered_map<const MethodSymbol*, Symbol*> overriddenMethods;
    static std::vector<Name*> parameterNames;
    static Name* thisParameter;
    // parameterName's index of the receiver ("this"); the others are "p0", "p1", ...
    static constexpr size_t kThisParameter = ~size_t{0};
    static std::shared_ptr<const std::vector<Symbol*>> membersInEntryOrder(ClassSymbol* c);
    static Symbol* overriddenMethod(MethodSymbol* m);
    static Name* parameterName(size_t index);

    static int32_t transClassDef(ClassSymbol* c, const LoweringContext& context);
    static void fillInClass(ClassSymbol* c, const LoweringContext& context);
    static int32_t transField(VariableSymbol* v, const LoweringContext& context);
    static int32_t transMethod(MethodSymbol* m, const LoweringContext& context);
    static int32_t transProcedure(MethodSymbol* m, const LoweringContext& context,
                                  int32_t symbolFlags);
    static void addInterface(ClassSymbol* c, ClassSymbol* i, InterfaceSlots& table);
    // genSym with a Java symbol's name (or the given name).
    static int32_t genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot, int32_t type,
                          int32_t value, Symbol* javaSymbol, Name* name);
};

}  // namespace kavo
