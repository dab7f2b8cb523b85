// Type: base of every type; subtype rules of the basic, class and null types.
#include "Type.h"

#include "ArrayType.h"
#include "ClassSymbol.h"
#include "CompilerFault.h"
#include "Enumerators.h"
#include "MethodType.h"
#include "Name.h"
#include "Scope.h"
#include "TypeEnvironment.h"
#include "TypeList.h"

namespace kavo {

using namespace TypeTags;

// Holds the rules shared by types: who is a subtype of whom, how a type is written in a class
// file, and whether an error hides inside it. Most methods switch on `tag` and fault on tags they
// have no rule for. Predefined types create their own class symbol and are entered in
// TypeEnvironment's tables, while forSymbol wraps a symbol that already exists.
Type::Type(int tag, ClassSymbol* typeSymbol, int32_t hash)
    : tag(tag), typeSymbol(typeSymbol), hash(hash) {}

// The symbol needs the type and the type needs the symbol, so typeSymbol starts as null and is
// filled in once `this` can be handed over.
Type::Type(int tag, Name* name) : tag(tag), typeSymbol(nullptr), hash(name->hashCode()) {
    typeSymbol = new ClassSymbol(SymbolFlags::kPublic, SymbolKinds::kClass, name, this,
                                 TypeEnvironment::rootPackage);
}

Type* Type::constantAs(int) {
    throw CompilerFault();
}

bool Type::subtype(Type* t) {
    // kAny is accepted in both directions, here as the target and below as the source, so an
    // expression already found wrong does not set off further type errors.
    if (t == this || t->tag == kAny || t->tag == kAnything) return true;
    switch (tag) {
        case kAny:
            return true;
        // The range tests rely on the tags kShort, kInt, kLong, kFloat and kDouble having
        // ascending values. An int thus passes as a long but not the reverse, and a char widens
        // only from int upwards, so it does not pass as a short.
        case kByte:
            return t->tag == kByte || (t->tag >= kShort && t->tag <= kDouble);
        case kChar:
            return t->tag == kChar || (t->tag >= kInt && t->tag <= kDouble);
        case kShort:
        case kInt:
        case kLong:
        case kFloat:
        case kDouble:
            return t->tag >= tag && t->tag <= kDouble;
        case kBoolean:
            return t->tag == kBoolean;
        case kVoid:
            return t->tag == kVoid;
        case kNull:
            return t->tag == kClass || t->tag == kArray || t->tag == kMethod || t->tag == kNull;
        case kAnything:
            return false;
        case kClass: {
            if (!typeSymbol || !t->typeSymbol) return false;
            ClassSymbol* target = t->typeSymbol;
            // The search starts at the direct supertypes, since a type compared with itself was
            // already answered by the identity test at the top.
            if (typeSymbol->superclass && typeSymbol->superclass->inheritsFrom(target)) return true;
            for (ClassSymbol* i : typeSymbol->interfaces)
                if (i->inheritsFrom(target)) return true;
            return false;
        }
        default: {
            std::u16string n = typeSymbol ? typeSymbol->name->toString() : u"";
            throw CompilerFault("subtype " + std::string(n.begin(), n.end()) + std::to_string(tag));
        }
    }
}

// Gives the JVM descriptor, in which long is J and boolean is Z because L opens a class name and B
// is byte. The class java.lang.String becomes "Ljava/lang/String;".
std::string Type::typeSig() const {
    switch (tag) {
        case kByte:
            return "B";
        case kChar:
            return "C";
        case kShort:
            return "S";
        case kInt:
            return "I";
        case kLong:
            return "J";
        case kFloat:
            return "F";
        case kDouble:
            return "D";
        case kBoolean:
            return "Z";
        case kVoid:
            return "V";
        case kClass: {
            std::string n = typeSymbol->fullName()->str();
            for (char& c : n)
                if (c == '.') c = '/';
            return "L" + n + ";";
        }
        default:
            throw CompilerFault("typeSig");
    }
}

Enumeration* Type::getThrownTypes() const {
    TypeList* list = thrownTypes();
    // Answers null, not an empty enumeration, when there are no thrown types, so callers must test
    // for it.
    if (!list) return nullptr;
    std::vector<Type*> types = TypeList::toArray(list);
    return new ArrayEnumerator(std::vector<void*>(types.begin(), types.end()));
}

Enumeration* Type::getArgTypes() const {
    const std::vector<Type*>* args = argTypes();
    // Null means the type has no argument list at all; a method without parameters has an empty
    // list and gets an empty enumeration.
    if (!args) return nullptr;
    return new ArrayEnumerator(std::vector<void*>(args->begin(), args->end()));
}

void Type::reserved() const {
    throw CompilerFault("not yet implemented");
}

std::u16string Type::toString() const {
    if (!typeSymbol) return u"?";
    return typeSymbol->fullName()->toString();
}

Type* Type::predefined(int tag, Name* name, const char16_t* wrapperName) {
    Type* t = new Type(tag, name);
    // Members are taken over only if predefinedClass is already set, so the order of start-up
    // matters.
    if (TypeEnvironment::predefinedClass)
        t->typeSymbol->members = TypeEnvironment::predefinedClass->members;
    TypeEnvironment::typeByTag[tag] = t;
    // A wrapperName of "Integer" is recorded as "java.lang.Integer"; null records that the type
    // has no wrapper.
    TypeEnvironment::boxClassName[tag] =
        wrapperName ? Name::intern(std::u16string(u"java.lang.") + wrapperName) : nullptr;
    return t;
}

Type* Type::forSymbol(int tag, ClassSymbol* symbol, bool inDeclarationArena) {
    Name* n = symbol->fullName();
    const int32_t hash = n ? n->hashCode() : 0;
    return inDeclarationArena ? new (declarationLifetime) Type(tag, symbol, hash)
                              : new Type(tag, symbol, hash);
}

// Compares position by position, from a to b: (int, char) fits (long, int), but not the other way
// round. Two empty lists match.
bool Type::allSubtypes(const std::vector<Type*>& a, const std::vector<Type*>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i]->subtype(b[i])) return false;
    return true;
}

bool Type::sameInts(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    return a == b;
}

bool Type::hasErrorPart(Type* t) {
    if (!t) return false;
    if (t->tag == kAny) return true;
    if (t->tag == kArray) return hasErrorPart(t->elementType());
    // Looks into the result and the arguments but not the thrown types. Together with
    // anyHasErrorPart it recurses, so a method taking an array of kAny is found to be erroneous.
    if (t->tag == kMethod) return hasErrorPart(t->resultType()) || anyHasErrorPart(*t->argTypes());
    return false;
}

bool Type::anyHasErrorPart(const std::vector<Type*>& types) {
    for (Type* t : types)
        if (hasErrorPart(t)) return true;
    return false;
}

}  // namespace kavo
