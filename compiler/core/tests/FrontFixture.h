// FrontFixture: a small predefined environment (basic types, a few java.lang classes) for tests.
#pragma once

#include <map>
#include <string>

#include "ArrayType.h"
#include "ClassSymbol.h"
#include "CompilerUtil.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo::test {

// Builds one shared symbol environment that tests use instead of loading real classes. The
// FrontFixture constructor fills the static fields of TypeEnvironment first, then creates
// packages, classes and array types on top of them, and records in a map the types that tests ask
// for. Tests reach the instance through get() and fetch a type by its Java spelling, as in
// get()["int[]"]. Since the environment is static, what one test changes in a symbol stays visible
// to later tests in the same process.
inline Name* nm(const char* s) {
    return Name::internByteArray(s);
}

struct FrontFixture {
    ClassSymbol* javaLang;
    ClassSymbol* javaIo;
    std::map<std::string, Type*> types;  // by Java spelling: "int", "Object", "int[]", "null"

    // The superclass is set after creation, so it must already exist; null is passed for Object
    // alone.
    ClassSymbol* cls(const char* name, ClassSymbol* pkg, ClassSymbol* super, int flags = 1) {
        ClassSymbol* c = ClassSymbol::newClassSymbol(flags, nm(name), pkg);
        c->superclass = super;
        return c;
    }

    FrontFixture() {
        using namespace TypeTags;
        // These calls come before the assignments to TypeEnvironment below, which a later reset
        // could undo.
        CompilerUtil::init();
        Symbol::init();
        MethodSymbol::init();
        Scope::init();
        TypeEnvironment::reset();
        TypeEnvironment::rootPackage =
            new ClassSymbol(0, SymbolKinds::kPackage, nullptr, nullptr, nullptr);
        TypeEnvironment::emptyScope = new Scope(nullptr, nullptr);
        ClassSymbol* pre =
            new ClassSymbol(1, SymbolKinds::kClass, nullptr, nullptr, TypeEnvironment::rootPackage);
        // The scope names pre as its owner, so it can only be made once pre exists.
        pre->members = new Scope(nullptr, pre);
        TypeEnvironment::predefinedClass = pre;
        const struct {
            int tag;
            const char* name;
            const char16_t* box;
        } basics[] = {{kByte, "byte", u"Byte"},       {kShort, "short", u"Short"},
                      {kChar, "char", u"Character"},  {kInt, "int", u"Integer"},
                      {kLong, "long", u"Long"},       {kFloat, "float", u"Float"},
                      {kDouble, "double", u"Double"}, {kBoolean, "boolean", u"Boolean"},
                      {kVoid, "void", u"Void"}};
        for (const auto& b : basics) types[b.name] = Type::predefined(b.tag, nm(b.name), b.box);
        TypeEnvironment::arrayClassType = Type::predefined(kClass, nm("Array"), nullptr);
        TypeEnvironment::functionType = Type::predefined(kClass, nm("<function>"), nullptr);
        // java.lang does not exist yet, so this stand-alone String is linked to the real class
        // further down. The map's "String" is the real class's type, not this one.
        Type* provisionalString = Type::predefined(kClass, nm("java.lang.String"), nullptr);
        types["null"] = Type::predefined(kNull, nm("null"), nullptr);
        TypeEnvironment::anyType = new Type(kAny, nm("<any>"));
        TypeEnvironment::anythingType = new Type(kAnything, nm("<anything>"));

        ClassSymbol* java = ClassSymbol::newPackageSymbol(nm("java"), TypeEnvironment::rootPackage);
        javaLang = ClassSymbol::newPackageSymbol(nm("lang"), java);
        javaIo = ClassSymbol::newPackageSymbol(nm("io"), java);
        ClassSymbol* object = cls("Object", javaLang, nullptr);
        ClassSymbol* cloneable = cls("Cloneable", javaLang, object, 1 | 512);
        ClassSymbol* serializable = cls("Serializable", javaIo, object, 1 | 512);
        ClassSymbol* string = cls("String", javaLang, object, 1 | 16);
        string->interfaces = {serializable};
        ClassSymbol* throwable = cls("Throwable", javaLang, object);
        throwable->interfaces = {serializable};
        ClassSymbol* exception = cls("Exception", javaLang, throwable);
        ClassSymbol* runtime = cls("RuntimeException", javaLang, exception);
        ClassSymbol* io = cls("IOException", javaIo, exception);
        provisionalString->typeSymbol->superclass = string;
        TypeEnvironment::arrayClassType->typeSymbol->superclass = object;
        TypeEnvironment::arrayMembers =
            new Scope(nullptr, TypeEnvironment::arrayClassType->typeSymbol);
        // Classes of java.io are keyed by their qualified name, those of java.lang by the simple
        // one. The first pair is spelled out because the list's element type is deduced from it.
        for (auto [key, sym] : {std::pair{"Object", object},
                                {"Cloneable", cloneable},
                                {"java.io.Serializable", serializable},
                                {"String", string},
                                {"Throwable", throwable},
                                {"Exception", exception},
                                {"RuntimeException", runtime},
                                {"java.io.IOException", io}})
            types[key] = sym->type;
        // Element types must be in the map by now: types[e] would insert a null pointer for a
        // missing key.
        for (std::string e : {"int", "long", "Object", "String", "Cloneable"})
            types[e + "[]"] = ArrayType::of(types[e]);
        types["int[][]"] = ArrayType::of(types["int[]"]);
        types["Object[][]"] = ArrayType::of(types["Object[]"]);
    }

    // at() throws std::out_of_range for an unlisted spelling instead of inserting a null type.
    Type* operator[](const std::string& key) { return types.at(key); }

    // Built on the first call and never deleted, so its pointers stay valid until the process
    // ends.
    static FrontFixture& get() {
        static FrontFixture* f = new FrontFixture();
        return *f;
    }
};

}  // namespace kavo::test
