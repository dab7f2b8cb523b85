// Tests of symbols: qualified and flat names, subclass tests, overriding, flags and texts.
#include <gtest/gtest.h>

#include "ClassNaming.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Enumerators.h"
#include "FrontFixture.h"
#include "MethodType.h"
#include "OperatorSymbol.h"
#include "VariableSymbol.h"

using namespace kavo;
using namespace kavo::test;

namespace {
// Builds small graphs of classes, methods and variables by hand and checks how symbols derive
// names, owners, overriding and texts from them. The tests share the fixture and the static tables
// of TypeEnvironment, so a test that changes global state has to put it back. Names are compared
// with the result of nm directly, which relies on equal text giving the same name object. This
// helper narrows each UTF-16 unit to one char, so it suits ASCII texts only.
std::string str(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}
}  // namespace

TEST(SymbolsTest, QualifiedFlatAndSourceNames) {
    FrontFixture& f = FrontFixture::get();
    ClassSymbol* root = TypeEnvironment::rootPackage;
    // The root package adds no prefix, so C stays C, while the nested package q gives p.q.C.
    EXPECT_EQ(Symbol::qualify(nm("C"), root), nm("C"));
    ClassSymbol* p = ClassSymbol::newPackageSymbol(nm("p"), root);
    ClassSymbol* pq = ClassSymbol::newPackageSymbol(nm("q"), p);
    EXPECT_EQ(Symbol::qualify(nm("C"), pq), nm("p.q.C"));
    EXPECT_EQ(f["Object"]->typeSymbol->fullName(), nm("java.lang.Object"));
    EXPECT_TRUE(f["Object"]->typeSymbol->isObjectClass());
    EXPECT_FALSE(f["String"]->typeSymbol->isObjectClass());

    ClassSymbol* outer = ClassSymbol::newClassSymbol(1, nm("Outer"), p);
    // A class inside a class is joined with a dollar sign and a class inside a package with a dot,
    // hence p.Outer$Inner but p.Top.
    Name* flat = ClassNaming::flatName(nm("Inner"), outer);
    EXPECT_EQ(flat, nm("p.Outer$Inner"));
    EXPECT_EQ(ClassNaming::flatName(nm("Top"), p), nm("p.Top"));
    ClassSymbol* inner = ClassSymbol::newClassSymbol(1, nm("Outer$Inner"), p);
    // The table entry links the flat name to its outer class and simple name. With it,
    // simpleNameOf answers Inner; for p.Top, which is not entered here, it falls back to its first
    // argument.
    TypeEnvironment::nestedClasses[flat] = new ClassNaming(outer, nm("Inner"), 0);
    EXPECT_EQ(str(ClassNaming::sourceName(flat)), "p.Outer.Inner");
    EXPECT_EQ(str(inner->toString()), "class p.Outer.Inner");
    EXPECT_EQ(ClassNaming::simpleNameOf(nm("x"), flat), nm("Inner"));
    EXPECT_EQ(ClassNaming::simpleNameOf(nm("x"), nm("p.Top")), nm("x"));
    EXPECT_FALSE(inner->isInnerInstanceClass());  // package member
    ClassSymbol* member = ClassSymbol::newClassSymbol(1, nm("Inner"), outer);
    // Nesting data is found by qualified name, so the hand-made member takes the registered flat
    // name. That is how the flag set on the entry further down can change this symbol's answer.
    member->qualifiedName = flat;
    bool& firstRound = CompilerContext::instance().options.firstRound;
    // The option is global and is restored below. EXPECT failures do not leave the test, so the
    // restoring lines are still reached after one.
    bool saved = firstRound;
    firstRound = false;
    EXPECT_FALSE(member->isInnerInstanceClass());  // only in the first round
    firstRound = true;
    EXPECT_TRUE(member->isInnerInstanceClass());
    // Being static is read from the table entry, not from the symbol's own flags, which stay 1.
    TypeEnvironment::nestedClasses[flat]->flags = SymbolFlags::kStatic;
    EXPECT_FALSE(member->isInnerInstanceClass());
    firstRound = saved;
    // The table outlives this test, so the entry must not stay for later ones.
    TypeEnvironment::nestedClasses.erase(flat);
    EXPECT_EQ(str(p->toString()), "package p");
    EXPECT_EQ(str(f["Cloneable"]->typeSymbol->toString()), "interface java.lang.Cloneable");
}

TEST(SymbolsTest, SubclassTestsFollowInterfacesOnlyForInterfaces) {
    FrontFixture& f = FrontFixture::get();
    ClassSymbol* obj = f["Object"]->typeSymbol;
    ClassSymbol* iface = f.cls("I", f.javaLang, obj, 1 | 512);
    ClassSymbol* base = f.cls("Base", f.javaLang, obj);
    base->interfaces = {iface};
    ClassSymbol* derived = f.cls("Derived", f.javaLang, base);
    // Derived does not list the interface itself; it is reached through the superclass Base.
    EXPECT_TRUE(derived->inheritsFrom(iface));
    EXPECT_TRUE(derived->inheritsFrom(obj));
    // A class that only one of the interfaces extends is not reached through the interface.
    ClassSymbol* other = f.cls("Other", f.javaLang, obj);
    ClassSymbol* weird = f.cls("Weird", f.javaLang, obj, 1 | 512);
    // The only path from C to Other runs through Weird. As Other is a class, the search follows
    // superclasses alone, goes from C to Object and ends there.
    weird->superclass = other;
    ClassSymbol* c = f.cls("C", f.javaLang, obj);
    c->interfaces = {weird};
    EXPECT_FALSE(c->inheritsFrom(other));
    // A variable never inherits from a class, and the answer must not depend on its type or owner,
    // both null here.
    EXPECT_FALSE(VariableSymbol(0, nm("v"), nullptr, nullptr).inheritsFrom(obj));
}

TEST(SymbolsTest, OwnersLocalityAndAliases) {
    FrontFixture& f = FrontFixture::get();
    ClassSymbol* top = f.cls("Top", f.javaLang, f["Object"]->typeSymbol);
    ClassSymbol* nested = ClassSymbol::newClassSymbol(1, nm("N"), top);
    MethodSymbol* m =
        new MethodSymbol(1, nm("run"), MethodType::of({}, f["void"], nullptr), nested);
    // The climb goes from run through N to Top, while the enclosing class is the nearest one, N.
    EXPECT_EQ(m->topLevelClass(), top);
    EXPECT_EQ(m->enclosingClassOrPackage(), nested);
    EXPECT_EQ(top->topLevelClass(), top);
    // A package lies outside any class, so the answer is null and callers have to allow for it.
    EXPECT_EQ(f.javaLang->topLevelClass(), nullptr);
    VariableSymbol* local = new VariableSymbol(0, nm("i"), f["int"], m);
    EXPECT_TRUE(local->isLocal());
    ClassSymbol* localClass = ClassSymbol::newClassSymbol(0, nm("L"), m);
    VariableSymbol* field = new VariableSymbol(0, nm("x"), f["int"], localClass);
    // Locality passes down the owner chain: x belongs to L, and L belongs to the method run. The
    // method itself belongs to a class and is not local.
    EXPECT_TRUE(field->isLocal());
    EXPECT_FALSE(m->isLocal());
    // The alias is a separate symbol that points back to the variable through origin. It has its
    // own name, kind and flags: the variable's flags are 0, the alias's are 64.
    Symbol* alias = local->copyFor(nm("j"));
    EXPECT_EQ(alias->origin, local);
    EXPECT_EQ(alias->kind, 0);
    EXPECT_EQ(alias->flags, 64);
    EXPECT_EQ(alias->name, nm("j"));
    EXPECT_EQ(str(local->ownerSuffix()), " in method run()");
    EXPECT_EQ(str(top->ownerSuffix()), " in package java.lang");
    EXPECT_EQ(str(f.javaLang->ownerSuffix()), " in package java");
    // Full names use dots at every level, also between Top and N, unlike flat names.
    EXPECT_EQ(m->fullName(), nm("java.lang.Top.N.run"));
}

TEST(SymbolsTest, FlagNames) {
    FrontFixture::get();
    // 0x19 is 1 + 8 + 16. The words come out from the lowest bit up, each followed by a space, so
    // the text can stand directly before a declaration.
    EXPECT_EQ(str(Symbol::flagNames(0x19)), "public static final ");
    // Bit 0x20000 adds no word and raises no fault.
    EXPECT_EQ(str(Symbol::flagNames(0x20000 | 1024)), "abstract ");
    // With no bit set the answer is 11. Otherwise it is the index of the lowest set bit: 0x18 is 8
    // + 16, so 3.
    EXPECT_EQ(Symbol::firstFlagBit(0), 11);
    EXPECT_EQ(Symbol::firstFlagBit(0x18), 3);
    try {
        // 0x800 is bit 11, which has no modifier word, so it throws; FAIL catches a silent return.
        Symbol::flagNames(0x800);
        FAIL();
    } catch (const CompilerFault& e) {
        EXPECT_STREQ(e.what(), "modName 11");
    }
}

TEST(SymbolsTest, MethodTextsAndOverriding) {
    FrontFixture& f = FrontFixture::get();
    ClassSymbol* obj = f["Object"]->typeSymbol;
    ClassSymbol* base = f.cls("B", f.javaLang, obj);
    base->members = new Scope(nullptr, base);
    ClassSymbol* sub = f.cls("S", f.javaLang, base);
    ClassSymbol* far = f.cls("F", f.javaIo, base);
    MethodType* t = MethodType::of({f["int"]}, f["void"], nullptr);
    MethodSymbol* pkgM = new MethodSymbol(0, nm("m"), t, base);
    // Differs from pkgM in access and result type but takes the same int parameter.
    MethodSymbol* pubM =
        new MethodSymbol(1, nm("m"), MethodType::of({f["int"]}, f["int"], nullptr), base);
    MethodSymbol* priv = new MethodSymbol(2, nm("m"), t, base);
    MethodSymbol* other =
        new MethodSymbol(1, nm("m"), MethodType::of({f["long"]}, f["void"], nullptr), base);
    MethodSymbol* inSub = new MethodSymbol(1, nm("m"), t, sub);
    MethodSymbol* inFar = new MethodSymbol(1, nm("m"), t, far);
    EXPECT_TRUE(inSub->overrides(pkgM));
    EXPECT_FALSE(inFar->overrides(pkgM));  // package access from another package
    EXPECT_TRUE(inFar->overrides(pubM));   // the result type does not take part
    EXPECT_FALSE(inSub->overrides(priv));
    // The name matches but the parameter is long instead of int, so this is an overload.
    EXPECT_FALSE(inSub->overrides(other));
    // A method does not override itself, although name and parameters agree.
    EXPECT_FALSE(inSub->overrides(inSub));
    base->members->enter(other);
    base->members->enter(pkgM);
    // S gets the very same Scope object as B, so both classes have members to search. inSub is not
    // entered in it, and of the two methods named m only the one taking int fits.
    sub->members = base->members;
    EXPECT_EQ(inSub->findOverridden(), pkgM);
    MethodSymbol* ctor = new MethodSymbol(1, MethodSymbol::initName, t, base);
    EXPECT_TRUE(ctor->isConstructor());
    // The text uses the owner's name B in place of the internal constructor name.
    EXPECT_EQ(str(ctor->toString()), "constructor B(int)");
    // The flag alone selects this text; the name x does not appear in it.
    MethodSymbol* body = new MethodSymbol(SymbolFlags::kInitMethod, nm("x"),
                                          MethodType::of({}, f["void"], nullptr), base);
    EXPECT_EQ(str(body->toString()), "body of B()");
    EXPECT_EQ(str(pubM->toString()), "method m(int)");
    // With name, type and owner all null, a placeholder is printed instead of following them.
    EXPECT_EQ(str(MethodSymbol(0, nullptr, nullptr, nullptr).toString()), "<method>");
    EXPECT_EQ(str(VariableSymbol(0, nm("v"), nullptr, nullptr).toString()), "variable v");
    OperatorSymbol* plus =
        new OperatorSymbol(nm("+"), MethodType::of({f["int"], f["int"]}, f["int"], nullptr), 96);
    // 9 is 8 + 1, public and static by the words checked in FlagNames. The constructor supplies
    // both these flags and the owner.
    EXPECT_EQ(plus->flags, 9);
    EXPECT_EQ(plus->owner, TypeEnvironment::predefinedClass);
    EXPECT_EQ(plus->opcode, 96);
}

TEST(SymbolsTest, CopyTakesOverPoolAndReferences) {
    FrontFixture& f = FrontFixture::get();
    ClassSymbol* c = f.cls("K", f.javaLang, f["Object"]->typeSymbol);
    VariableSymbol* v = new VariableSymbol(0, nm("v"), f["int"], f["String"]->typeSymbol);
    c->noteReference(v);
    c->noteReference(v);  // recorded once
    int n = 0;
    for (Symbol* e = c->referenced->elements(); e; e = e->nextInScope) ++n;
    EXPECT_EQ(n, 1);
    // The pointer is kept before copying, because the copy takes over this very scope and leaves
    // the original with null. Links such as the superclass remain in both.
    Scope* refs = c->referenced;
    c->unitSymbol = 5;
    c->setSlot(7);
    ClassSymbol* copy = c->copy();
    EXPECT_EQ(copy->referenced, refs);
    EXPECT_EQ(c->referenced, nullptr);
    EXPECT_EQ(copy->superclass, c->superclass);
    EXPECT_EQ(copy->fullName(), c->fullName());
    // One call resets both the unit symbol, set to 5 above, and the slot, set to 7.
    c->clearSlot();
    EXPECT_EQ(c->unitSymbol, 0);
    EXPECT_EQ(c->slot(), 0);
}

TEST(SymbolsTest, ReadOnlyViews) {
    FrontFixture& f = FrontFixture::get();
    ClassSymbol* obj = f["Object"]->typeSymbol;
    ClassSymbol* iface = f.cls("V", f.javaLang, obj, 1 | 512);
    ClassSymbol* c = f.cls("W", f.javaLang, obj);
    c->interfaces = {iface};
    c->members = new Scope(nullptr, c);
    MethodSymbol* m1 =
        new MethodSymbol(1, nm("go"), MethodType::of({f["int"]}, f["void"], nullptr), c);
    MethodSymbol* m2 = new MethodSymbol(1, nm("go"), MethodType::of({}, f["void"], nullptr), c);
    VariableSymbol* v = new VariableSymbol(0, nm("go"), f["int"], c);
    // A position packs the line above the low ten bits: 7 * 1024 + 3 is 7171, and getLine drops
    // the 3 and gives 7.
    v->position = 7 * 1024 + 3;
    c->members->enter(m1);
    c->members->enter(m2);
    c->members->enter(v);
    const ISymbolView* view = c;
    EXPECT_EQ(view->getKind(), SymbolKinds::kClass);
    EXPECT_EQ(view->getFullName(), nm("java.lang.W"));
    EXPECT_EQ(view->getSuperclass(), obj);
    Enumeration* ifs = view->getInterfaces();
    EXPECT_EQ(ifs->nextElement(), iface);
    EXPECT_FALSE(ifs->hasMoreElements());
    Scope* walk = view->getMembers();
    int n = 0;
    while (walk->hasMoreElements()) walk->nextElement(), ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(c->members->firstEntry, v);  // the walk consumed only the view
    // The variable is also called go, so the kind has to filter it out. The method entered last
    // comes first.
    Enumeration* methods = view->getMembersNamed(nm("go"), SymbolKinds::kMethod);
    EXPECT_EQ(methods->nextElement(), m2);
    EXPECT_EQ(methods->nextElement(), m1);
    EXPECT_EQ(view->getPoolClassEntries(), nullptr);  // no constant pool kept
    const ISymbolView* plain = v;
    EXPECT_EQ(plain->getLine(), 7);
    EXPECT_EQ(plain->getOwner(), c);
    // A symbol without members answers the shared empty scope, so callers can walk it without a
    // null check.
    EXPECT_EQ(plain->getMembers(), TypeEnvironment::emptyScope);
    EXPECT_EQ(plain->getType()->getTag(), TypeTags::kInt);
    const ITypeView* t = m1->type;
    EXPECT_EQ(t->getTypeSig(), "(I)V");
    Enumeration* args = t->getArgTypes();
    EXPECT_EQ(args->nextElement(), f["int"]);
    // The method type was made without thrown types, and the view passes that on as null, not as
    // an empty enumeration.
    EXPECT_EQ(t->getThrownTypes(), nullptr);
    EXPECT_EQ(f["int[]"]->getElementType(), f["int"]);
    EXPECT_THROW(t->reserved(), CompilerFault);
}
