// NameResolver: the static service that turns names into symbols, checks access and offers the
// common type, kind and modifier checks of attribution.
#pragma once

#include <string>
#include <vector>

namespace kavo {

class CheckContext;
class ClassSymbol;
class CompilerMessage;
class LookupFailure;
class Name;
class Scope;
class Symbol;
class Type;
class TypeList;
class VariableSymbol;

// Kind bits of lookup requests and of symbols.
namespace KindBits {
constexpr int kPackage = 1;
constexpr int kClass = 2;  // class or type
constexpr int kVariable = 4;
constexpr int kMethod = 8;
constexpr int kValue = 16;     // a value that is no variable
constexpr int kAnyValue = 20;  // variable or value
constexpr int kConstructorCall = 32;
}  // namespace KindBits

class NameResolver {
  public:
    using ArgTypes = std::vector<Type*>;

    // Makes the three shared not-found failures and the interned name ".java".
    static void initStatics();
    static LookupFailure* missingVariable;  // kind 259
    static LookupFailure* missingMethod;    // kind 260
    static LookupFailure* missingClass;     // kind 261

    // ---- Lookups: answer a symbol or a failure (kind >= 256); report nothing.

    // A variable by simple name: local scopes, then fields of the enclosing classes outward,
    // then the predefined variables.
    static Symbol* findVariable(CheckContext* env, Name* name);
    // A field of site (its own and inherited members, then its interfaces).
    static Symbol* findField(CheckContext* env, ClassSymbol* site, Name* name);
    // The most specific applicable, accessible method of site.
    static Symbol* findMethod(CheckContext* env, ClassSymbol* site, Name* name,
                              const ArgTypes& argTypes);
    // An unqualified method name: the enclosing classes outward, then the predefined class.
    static Symbol* findUnqualifiedMethod(CheckContext* env, Name* name, const ArgTypes& argTypes);
    static Symbol* findMemberType(CheckContext* env, ClassSymbol* site, Name* name);
    // A class imported into scope (named imports, the package's members, on-demand imports).
    static Symbol* findImported(CheckContext* env, Scope* scope, Name* name);
    // A type by simple name in the fixed order: basic types, local and member classes
    // outward, named imports, the unit's package, on-demand imports.
    static Symbol* findType(CheckContext* env, Name* name);
    static Symbol* findClass(CheckContext* env, Name* fullName);
    static Symbol* findPackage(Name* fullName);
    // Fields, then methods, then member types of site, as kinds allows.
    static Symbol* findInType(Name* name, ClassSymbol* site, const ArgTypes* argTypes, int kinds,
                              CheckContext* env);
    // The first entry of the name in the class's member scope chain, or none.
    static Symbol* lookupMember(ClassSymbol* c, Name* name);
    // The first entry of the name and kind, or none.
    static Symbol* lookupMemberOfKind(ClassSymbol* c, int kind, Name* name);
    // The method search of abstract classes and interfaces (member chain and every interface).
    static Symbol* findMethodInInterfaces(CheckContext* env, ClassSymbol* site, Name* name,
                                          const ArgTypes& argTypes);
    // The chosen method of an abstract or interface site checked against every other candidate.
    static Symbol* checkMethodAmbiguity(CheckContext* env, ClassSymbol* site, Symbol* chosen,
                                        const ArgTypes& argTypes);

    // ---- Lookups that report: a symbol, or the erroneous symbol after one message.

    static Symbol* resolveSimpleName(int position, Name* name, CheckContext* env,
                                     const ArgTypes* argTypes, int kinds);
    // A class or subpackage of pkg; answers a symbol or a failure, the caller reports.
    static Symbol* selectFromPackage(int position, ClassSymbol* pkg, Name* name, int kinds,
                                     CheckContext* env);
    static Symbol* resolveConstructor(int position, ClassSymbol* c, CheckContext* env,
                                      const ArgTypes& argTypes);
    static Symbol* resolvePackage(int position, Name* fullName);
    static Symbol* resolveClass(int position, Name* fullName, CheckContext* env);
    // Environment-free lookups for synthesised code: only public members of public classes
    // are accessible.
    static Symbol* resolveField(ClassSymbol* c, Name* name);
    static Symbol* resolveInternalMethod(ClassSymbol* c, Name* name, Type* argType);
    // A symbol of kind below 256 unchanged; a failure reports itself and the erroneous symbol
    // stands in.
    static Symbol* access(Symbol* s, int position, ClassSymbol* site, const ArgTypes* argTypes,
                          Name* name);
    // access with the predefined class as site.
    static Symbol* accessInUnit(Symbol* s, int position, Name* name);

    // ---- Access predicates.

    static bool isAccessibleClass(CheckContext* env, ClassSymbol* c);
    static bool isAccessible(CheckContext* env, ClassSymbol* site, Symbol* s);
    // m1 is preferred over m2.
    static bool isMoreSpecific(CheckContext* env, ClassSymbol* site, Symbol* m1, Symbol* m2);
    static bool isStaticContext(CheckContext* env, ClassSymbol* c);
    // A use of v needs no definite-assignment check.
    static bool isInitCheckExempt(CheckContext* env, Symbol* v);

    // ---- Checks: report and answer (the erroneous type or symbol after an error).

    static Type* checkType(int position, Type* found, Type* required);
    static Type* commonType(int position, Type* t1, Type* t2);
    static bool isCastable(Type* from, Type* to);
    static Type* checkNonVoid(int position, Type* t);
    static Type* checkObjectType(int position, Type* t);
    static Symbol* checkStatic(int position, Symbol* s);
    static Symbol* checkNonAbstract(int position, Symbol* s);
    static bool checkKinds(int position, int foundKinds, int requiredKinds);
    static Symbol* checkSymbolKind(int position, Symbol* s, int requiredKinds);
    // The first thrown checked exception not covered by handled, or none.
    static Type* firstUnhandled(TypeList* thrown, TypeList* handled);
    // Error 360 for the first unhandled exception of a method type; false after it.
    static bool checkHandled(int position, Type* methodType, TypeList* handled);
    static bool checkDisjoint(int position, int flags, int set1, int set2);
    // The flags with the low-16 bits outside mask removed, after reporting the first misuse.
    static int checkFlags(int position, int flags, int mask, bool forClass);
    static int checkModifiers(int position, int flags, CheckContext* env, int interfaceMask,
                              int classMask);
    static bool checkDuplicate(int position, Symbol* s, Scope* scope);
    static void checkSourceFileName(int position, ClassSymbol* c, const CompilerMessage* message);
    static void checkInheritanceCycle(int position, ClassSymbol* c);
    // Reports (362) the superclass cycles that reading class files has broken since the last call.
    static void reportClassFileCycles(int position);
    static void warnDeprecated(int position, Symbol* s);
    // Attributes a final variable's pending initialiser so its constant value becomes its type.
    static void evalFinalConstant(VariableSymbol* v);

    // ---- Message texts of kinds.

    // "package", "class", "variable", "method", "value" (20), "constructor" (32), else
    // "identifier".
    static std::u16string kindText(int kind);
    // kindText, with 20 read as "variable".
    static std::u16string absentKindName(int kind);
    // "variable, method or class"; "identifier" without a kind.
    static std::u16string kindNames(int kinds);

    // ---- Debugging dumps on standard output.

    static void printScopes(Scope* scope);
    static void printEnv(CheckContext* env);
};

}  // namespace kavo
