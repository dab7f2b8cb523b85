// NameResolver: lookups, access rules and checks (being filled in).
#include "NameResolver.h"

#include "CompilerFault.h"
#include "LookupFailure.h"

namespace kavo {

LookupFailure* NameResolver::missingVariable = nullptr;
LookupFailure* NameResolver::missingMethod = nullptr;
LookupFailure* NameResolver::missingClass = nullptr;

void NameResolver::initStatics() {
    missingVariable = new LookupFailure(FailureKinds::kMissingVariable);
    missingMethod = new LookupFailure(FailureKinds::kMissingMethod);
    missingClass = new LookupFailure(FailureKinds::kMissingClass);
}

Symbol* NameResolver::findVariable(CheckContext*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findField(CheckContext*, ClassSymbol*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findMethod(CheckContext*, ClassSymbol*, Name*, const ArgTypes&) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findUnqualifiedMethod(CheckContext*, Name*, const ArgTypes&) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findMemberType(CheckContext*, ClassSymbol*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findImported(CheckContext*, Scope*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findType(CheckContext*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findClass(CheckContext*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findPackage(Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findInType(Name*, ClassSymbol*, const ArgTypes*, int, CheckContext*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::lookupMember(ClassSymbol*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::lookupMemberOfKind(ClassSymbol*, int, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::findMethodInInterfaces(CheckContext*, ClassSymbol*, Name*, const ArgTypes&) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::checkMethodAmbiguity(CheckContext*, ClassSymbol*, Symbol*, const ArgTypes&) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::resolveSimpleName(int, Name*, CheckContext*, const ArgTypes*, int) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::selectFromPackage(int, ClassSymbol*, Name*, int, CheckContext*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::resolveConstructor(int, ClassSymbol*, CheckContext*, const ArgTypes&) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::resolvePackage(int, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::resolveClass(int, Name*, CheckContext*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::resolveField(ClassSymbol*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::resolveInternalMethod(ClassSymbol*, Name*, Type*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::access(Symbol*, int, ClassSymbol*, const ArgTypes*, Name*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::accessInUnit(Symbol*, int, Name*) {
    throw CompilerFault("attr");
}

bool NameResolver::isAccessibleClass(CheckContext*, ClassSymbol*) {
    throw CompilerFault("attr");
}

bool NameResolver::isAccessible(CheckContext*, ClassSymbol*, Symbol*) {
    throw CompilerFault("attr");
}

bool NameResolver::isMoreSpecific(CheckContext*, ClassSymbol*, Symbol*, Symbol*) {
    throw CompilerFault("attr");
}

bool NameResolver::isStaticContext(CheckContext*, ClassSymbol*) {
    throw CompilerFault("attr");
}

bool NameResolver::isInitCheckExempt(CheckContext*, Symbol*) {
    throw CompilerFault("attr");
}

Type* NameResolver::checkType(int, Type*, Type*) {
    throw CompilerFault("attr");
}

Type* NameResolver::commonType(int, Type*, Type*) {
    throw CompilerFault("attr");
}

bool NameResolver::isCastable(Type*, Type*) {
    throw CompilerFault("attr");
}

Type* NameResolver::checkNonVoid(int, Type*) {
    throw CompilerFault("attr");
}

Type* NameResolver::checkObjectType(int, Type*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::checkStatic(int, Symbol*) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::checkNonAbstract(int, Symbol*) {
    throw CompilerFault("attr");
}

bool NameResolver::checkKinds(int, int, int) {
    throw CompilerFault("attr");
}

Symbol* NameResolver::checkSymbolKind(int, Symbol*, int) {
    throw CompilerFault("attr");
}

Type* NameResolver::firstUnhandled(TypeList*, TypeList*) {
    throw CompilerFault("attr");
}

bool NameResolver::checkHandled(int, Type*, TypeList*) {
    throw CompilerFault("attr");
}

bool NameResolver::checkDisjoint(int, int, int, int) {
    throw CompilerFault("attr");
}

int NameResolver::checkFlags(int, int, int, bool) {
    throw CompilerFault("attr");
}

int NameResolver::checkModifiers(int, int, CheckContext*, int, int) {
    throw CompilerFault("attr");
}

bool NameResolver::checkDuplicate(int, Symbol*, Scope*) {
    throw CompilerFault("attr");
}

void NameResolver::checkSourceFileName(int, ClassSymbol*, const CompilerMessage*) {
    throw CompilerFault("attr");
}

void NameResolver::checkInheritanceCycle(int, ClassSymbol*) {
    throw CompilerFault("attr");
}

void NameResolver::warnDeprecated(int, Symbol*) {
    throw CompilerFault("attr");
}

void NameResolver::evalFinalConstant(VariableSymbol*) {
    throw CompilerFault("attr");
}

std::u16string NameResolver::kindText(int) {
    throw CompilerFault("attr");
}

std::u16string NameResolver::absentKindName(int) {
    throw CompilerFault("attr");
}

std::u16string NameResolver::kindNames(int) {
    throw CompilerFault("attr");
}

void NameResolver::printScopes(Scope*) {
    throw CompilerFault("attr");
}

void NameResolver::printEnv(CheckContext*) {
    throw CompilerFault("attr");
}

}  // namespace kavo
