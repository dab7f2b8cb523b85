// NameResolverTest: lookup order, failure kinds, access rules, most specific method and the
// check helpers, over hand-made classes and the generated class library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccessFailure.h"
#include "AmbiguityFailure.h"
#include "ArrayType.h"
#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassFileManager.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerMessage.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "IErrorReporter.h"
#include "InaccessibleFailure.h"
#include "LookupFailure.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "OperatorSymbol.h"
#include "Options.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "SourcePosition.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"
#include "tests/CompilerWorld.h"

namespace kavo::test {
namespace {

using namespace TypeTags;

// Names are interned, so equal spelling gives the same Name object. The tests rely on that when
// they compare names by pointer, as in the check that hashCode is owned by Object.
Name* nm(const std::string& s) {
    return Name::internByteArray(std::string_view(s));
}

// Each 16-bit unit is cut to one char, which is right for the plain ASCII texts expected here; a
// character above 0xFF would lose its upper half.
std::string ascii(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Collects every diagnostic as "error 306: text" lines.
class RecordingReporter : public IErrorReporter {
  public:
    // Errors and warnings share one list, so the tests can check their order as well. A test
    // clears it before the step it examines. The counters are separate and are not reset by that.
    std::vector<std::string> lines;
    int errors = 0;
    int warnings = 0;

    // Free output is dropped; only numbered diagnostics are recorded. The source and position
    // given with a diagnostic are ignored, which lets the tests pass 0 as the position.
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const StoreRef&, int32_t, const CompilerMessage& m) override {
        ++errors;
        lines.push_back("error " + std::to_string(m.getNumber()) + ": " + ascii(m.getText()));
    }
    void warning(const StoreRef&, int32_t, const CompilerMessage& m) override {
        ++warnings;
        lines.push_back("warning " + std::to_string(m.getNumber()) + ": " + ascii(m.getText()));
    }
    int32_t errorCount() override { return errors; }
    int32_t warningCount() override { return warnings; }
};

// The tests declare small classes by hand, fill their member scopes, link them and build a
// CheckContext for code inside one of them. The find methods of NameResolver then answer either
// the symbol or a failure symbol whose kind tells what went wrong; report passes such a failure
// through access, which turns it into a diagnostic that the recording reporter keeps as a line of
// text. Methods such as resolveConstructor and checkType report directly, and those tests read the
// lines themselves. Classes from the generated library stand beside the hand-made ones.
class NameResolverTest : public ::testing::Test {
  protected:
    CompilerWorld world;
    RecordingReporter reporter;

    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test has to check for the
        // library itself.
        if (!CompilerWorld::haveLibrary()) GTEST_SKIP() << "no class library";
        // The class path has to be set before the environment is built, and the reporter is
        // installed last. It is a member of the fixture, so each test starts with an empty list.
        world.context().classPath = CompilerWorld::libraryPath();
        world.context().buildEnvironment();
        Diagnostics::setReporter(&reporter);
    }

    CompilerContext& ctx() { return world.context(); }
    Type* intType() { return TypeEnvironment::typeByTag[kInt]; }
    Type* longType() { return TypeEnvironment::typeByTag[kLong]; }
    ClassSymbol* lib(const std::string& fullName) {
        return ctx().classFileManager->getClass(nm(fullName));
    }
    Type* objectType() { return lib("java.lang.Object")->type; }
    Type* stringType() { return lib("java.lang.String")->type; }

    // A class declared by "source": its own member scope, registered in the class table.
    ClassSymbol* declare(const std::string& fullName, int flags, ClassSymbol* super = nullptr,
                         std::vector<ClassSymbol*> interfaces = {}) {
        Name* full = nm(fullName);
        // The name is split at its last dot: "p.A" gives package p and simple name A. An answer
        // below 0 or equal to the length counts as having no dot; the package is then asked for
        // with null and the whole name is the simple name.
        int dot = full->lastIndexOf('.');
        ClassSymbol* pkg = ctx().classFileManager->getPackage(
            dot < 0 || dot == full->length() ? nullptr : full->substring(0, dot));
        Name* simple =
            dot < 0 || dot == full->length() ? full : full->substring(dot + 1, full->length());
        ClassSymbol* c = ClassSymbol::newClassSymbol(flags, simple, pkg);
        c->members = new Scope(nullptr, c);
        // An interface gets Object as its superclass whatever is passed for super, and so does a
        // class declared without one. This is how Object's methods are found through an interface.
        c->superclass = (flags & SymbolFlags::kInterface) ? lib("java.lang.Object")
                        : super                           ? super
                                                          : lib("java.lang.Object");
        c->interfaces = std::move(interfaces);
        ctx().classes[full] = c;
        return c;
    }
    // A member class of outer (flat name Outer$Name).
    ClassSymbol* declareMember(ClassSymbol* outer, const std::string& name, int flags) {
        // The class is entered in the members of outer, where lookup finds it. Unlike declare,
        // this adds no entry to the class table itself, and the superclass is fixed to Object.
        ClassSymbol* c = ClassSymbol::newClassSymbol(flags, nm(name), outer);
        c->members = new Scope(nullptr, c);
        c->superclass = lib("java.lang.Object");
        outer->members->enter(c);
        return c;
    }
    VariableSymbol* field(ClassSymbol* c, const std::string& name, int flags, Type* t) {
        // The symbol is entered without a check for duplicates, so a test can set up whatever
        // scope it needs.
        auto* v = new VariableSymbol(flags, nm(name), t, c);
        c->members->enter(v);
        return v;
    }
    MethodSymbol* method(ClassSymbol* c, const std::string& name, int flags,
                         std::vector<Type*> args, Type* result = nullptr) {
        // Without a result type the method is void.
        Type* r = result ? result : TypeEnvironment::typeByTag[kVoid];
        auto* m = new MethodSymbol(flags, nm(name), MethodType::of(args, r, nullptr), c);
        c->members->enter(m);
        return m;
    }
    // The cycle check also links the member scopes, which is why the tests call it before looking
    // up inherited members. Linking a subclass is enough for its superclass: p.B1 is linked below
    // while p.B0 is not.
    void link(ClassSymbol* c) { NameResolver::checkInheritanceCycle(0, c); }

    // The environment of code inside a method of c, in a unit of c's package.
    CheckContext* envIn(ClassSymbol* c) {
        auto* unit = new CompilationUnitNode(std::vector<TreeNode*>{}, nullptr);
        // The owner of the outermost class is the package, so this also works for a member class,
        // whose own owner is a class.
        unit->packageSymbol = static_cast<ClassSymbol*>(c->topLevelClass()->owner);
        // Named and on-demand imports have a scope each because they differ in priority. Both
        // start empty, and the tests enter the imports they need.
        unit->namedScope = new Scope(nullptr, unit->packageSymbol);
        unit->onDemandScope = new Scope(nullptr, unit->packageSymbol);
        CheckContext* unitEnv = CheckContext::makeInit(unit, unit->packageSymbol);
        return classEnv(unitEnv, c);
    }
    // A class level nested in outerEnv, and a method body inside it.
    CheckContext* classEnv(CheckContext* outerEnv, ClassSymbol* c) {
        // The new scope is for the locals of the body and is apart from the members of c.
        // outerClassEnv is the way outwards that lookups in enclosing classes follow, so nested
        // levels are made by passing the context of the outer class.
        auto* decl = new ClassDeclNode(0, c->flags, c->name, nullptr, {}, nullptr);
        decl->sym = c;
        CheckContext* env =
            CheckContext::makeDerivedWithScope(outerEnv, decl, new Scope(nullptr, c));
        env->outerClassEnv = outerEnv;
        env->classDecl = decl;
        return env;
    }

    // Resolves through access, as attribution does, and answers the messages given.
    std::vector<std::string> report(Symbol* s, ClassSymbol* site, Name* name,
                                    const std::vector<Type*>* args = nullptr) {
        // The list is cleared first, so the answer holds only what this one access reports. args
        // may stay null for a field; for a method it supplies the argument types that a "not
        // found" message shows.
        reporter.lines.clear();
        Symbol* r = NameResolver::access(s, SourcePosition::make(3, 1), site, args, name);
        // Once a failure has been reported the caller must get the common error symbol, not the
        // failure itself. A symbol that was found is not compared here.
        if (LookupFailure::isFailure(s)) {
            EXPECT_EQ(r, CompilerEnvironment::errorSymbol);
        }
        return reporter.lines;
    }
};

using Lines = std::vector<std::string>;

// ---- Access rules and the failure that is reported.

TEST_F(NameResolverTest, FieldAccessRulesAcrossPackagesAndTheirMessages) {
    // There is one field for each access level, and B extends A from another package, so each rule
    // can be tried from the same context.
    ClassSymbol* a = declare("p.A", SymbolFlags::kPublic);
    field(a, "priv", SymbolFlags::kPrivate, intType());
    field(a, "pkg", 0, intType());
    field(a, "prot", SymbolFlags::kProtected, intType());
    field(a, "pub", SymbolFlags::kPublic, intType());
    ClassSymbol* hidden = declare("p.Hidden", 0);
    field(hidden, "x", SymbolFlags::kPublic, intType());
    ClassSymbol* b = declare("q.B", SymbolFlags::kPublic, a);
    link(a);
    link(b);
    link(hidden);
    CheckContext* inB = envIn(b);

    EXPECT_EQ(report(NameResolver::findField(inB, a, nm("priv")), a, nm("priv")),
              Lines{"error 306: variable priv has private access in class p.A"});
    EXPECT_EQ(report(NameResolver::findField(inB, a, nm("pkg")), a, nm("pkg")),
              Lines{"error 307: variable pkg is not public in class p.A; cannot be accessed from "
                    "outside package"});
    // B inherits prot, but the access goes through A itself. From another package a protected
    // member is reachable only through the class the code is in or a subclass of it, so this
    // fails, while the same field through B is found below.
    EXPECT_EQ(report(NameResolver::findField(inB, a, nm("prot")), a, nm("prot")),
              Lines{"error 306: variable prot has protected access in class p.A"});
    // The field is public, but its class is not, so the message blames the class and not the
    // field.
    EXPECT_EQ(report(NameResolver::findField(inB, hidden, nm("x")), hidden, nm("x")),
              Lines{"error 311: class p.Hidden is not public, therefore variable x cannot be "
                    "accessed from outside package"});
    EXPECT_EQ(report(NameResolver::findField(inB, a, nm("none")), a, nm("none")),
              Lines{"error 300: variable none not found in class p.A"});

    // Inherited through the linked member scope, and through the subclass as site.
    EXPECT_EQ(NameResolver::findField(inB, b, nm("pub"))->owner, a);
    // The owner is A although the lookup starts at B: the inherited symbol itself is answered, not
    // a copy made for the subclass.
    EXPECT_EQ(NameResolver::findField(inB, b, nm("prot"))->owner, a);
    // The protected site test is waived for super and class-name qualifiers.
    inB->siteExempt = true;
    EXPECT_FALSE(LookupFailure::isFailure(NameResolver::findField(inB, a, nm("prot"))));
    // The context is changed in place, so the flag has to be put back before it is used further.
    inB->siteExempt = false;
    // The same members from inside the package are all reachable but the private one.
    CheckContext* inHidden = envIn(hidden);
    EXPECT_FALSE(LookupFailure::isFailure(NameResolver::findField(inHidden, a, nm("pkg"))));
    EXPECT_FALSE(LookupFailure::isFailure(NameResolver::findField(inHidden, a, nm("prot"))));
    // Being in the same package does not open private members; only the kind of the failure is
    // checked here, as its message is covered above.
    EXPECT_EQ(NameResolver::findField(inHidden, a, nm("priv"))->kind, FailureKinds::kAccess);
}

// A member class may use the private fields of the class around it, whereas a second class of the
// same package may not.
TEST_F(NameResolverTest, PrivateMembersAreSharedWithinOneOutermostClassOnly) {
    ClassSymbol* outer = declare("p.Outer", SymbolFlags::kPublic);
    field(outer, "secret", SymbolFlags::kPrivate, intType());
    ClassSymbol* inner = declareMember(outer, "Inner", 0);
    ClassSymbol* other = declare("p.Other", 0);
    link(outer);
    link(inner);
    link(other);
    // Two class levels are needed here: Inner's level inside Outer's, so that both classes belong
    // to the same outermost one.
    CheckContext* inInner = classEnv(envIn(outer), inner);
    EXPECT_FALSE(LookupFailure::isFailure(NameResolver::findField(inInner, outer, nm("secret"))));
    // Found as a variable of the enclosing class from the nested class's body.
    EXPECT_EQ(NameResolver::findVariable(inInner, nm("secret"))->owner, outer);
    // p.Other shares the package but not the outermost class, so the failure has to be one of
    // access and not a missing field.
    EXPECT_EQ(NameResolver::findField(envIn(other), outer, nm("secret"))->kind,
              FailureKinds::kAccess);
}

// The rule for protected fields holds for methods too: from q.Sub the method is refused through a
// p.Base reference but found through Sub.
TEST_F(NameResolverTest, ProtectedMethodThroughSuperclassReferenceIsRefused) {
    ClassSymbol* base = declare("p.Base", SymbolFlags::kPublic);
    method(base, "m", SymbolFlags::kProtected, {});
    ClassSymbol* sub = declare("q.Sub", SymbolFlags::kPublic, base);
    link(base);
    link(sub);
    CheckContext* env = envIn(sub);
    EXPECT_EQ(report(NameResolver::findMethod(env, base, nm("m"), {}), base, nm("m"), nullptr),
              Lines{"error 306: method m() has protected access in class p.Base"});
    EXPECT_EQ(NameResolver::findMethod(env, sub, nm("m"), {})->owner, base);
    // The flag stands for a call through super, where the qualifier has the type of the superclass
    // although the object is the current one.
    env->siteExempt = true;  // super.m()
    EXPECT_EQ(NameResolver::findMethod(env, base, nm("m"), {})->owner, base);
}

// ---- Most specific method.

TEST_F(NameResolverTest, MostSpecificMethodAndAmbiguity) {
    ClassSymbol* m = declare("p.M", SymbolFlags::kPublic);
    // A String argument fits both versions of f. String converts to Object but not the other way,
    // so f(String) is the more specific; an Object argument leaves only f(Object).
    MethodSymbol* fObject = method(m, "f", SymbolFlags::kPublic, {objectType()});
    MethodSymbol* fString = method(m, "f", SymbolFlags::kPublic, {stringType()});
    // For two ints both versions of g apply by widening, but each is narrower in one position and
    // wider in the other, so neither is more specific.
    method(m, "g", SymbolFlags::kPublic, {intType(), longType()});
    method(m, "g", SymbolFlags::kPublic, {longType(), intType()});
    link(m);
    CheckContext* env = envIn(m);
    EXPECT_EQ(NameResolver::findMethod(env, m, nm("f"), {stringType()}), fString);
    EXPECT_EQ(NameResolver::findMethod(env, m, nm("f"), {objectType()}), fObject);
    // The argument list is kept in a variable because report takes a pointer to it for the
    // message.
    std::vector<Type*> ints{intType(), intType()};
    Symbol* g = NameResolver::findMethod(env, m, nm("g"), ints);
    ASSERT_EQ(g->kind, FailureKinds::kAmbiguous);
    EXPECT_EQ(report(g, m, nm("g"), &ints),
              Lines{"error 304: reference to g is ambiguous; both method g(int, long) in class p.M "
                    "and method g(long, int) in class p.M match"});
    // No ambiguity is reported while an argument is erroneous.
    std::vector<Type*> broken{TypeEnvironment::anyType, intType()};
    EXPECT_FALSE(LookupFailure::isFailure(NameResolver::findMethod(env, m, nm("g"), broken)));
    // One argument against two parameters: no version applies, so the method counts as not found
    // and the message lists the argument types.
    std::vector<Type*> strings{stringType()};
    EXPECT_EQ(report(NameResolver::findMethod(env, m, nm("g"), strings), m, nm("g"), &strings),
              Lines{"error 300: method g(java.lang.String) not found in class p.M"});
}

// Both methods have the same parameters, so neither is more specific by type. The subclass's own
// one must win instead of the pair being taken as ambiguous.
TEST_F(NameResolverTest, OverridingMethodOfTheSubclassIsChosen) {
    ClassSymbol* base = declare("p.B0", SymbolFlags::kPublic);
    method(base, "f", SymbolFlags::kPublic, {stringType()});
    ClassSymbol* sub = declare("p.B1", SymbolFlags::kPublic, base);
    MethodSymbol* own = method(sub, "f", SymbolFlags::kPublic, {stringType()});
    link(sub);
    EXPECT_EQ(NameResolver::findMethod(envIn(sub), sub, nm("f"), {stringType()}), own);
}

TEST_F(NameResolverTest, AbstractSiteSearchesEveryInterface) {
    int iface = SymbolFlags::kPublic | SymbolFlags::kInterface | SymbolFlags::kAbstract;
    ClassSymbol* i = declare("p.I", iface);
    method(i, "h", SymbolFlags::kPublic | SymbolFlags::kAbstract, {objectType()});
    ClassSymbol* j = declare("p.J", iface);
    MethodSymbol* hString =
        method(j, "h", SymbolFlags::kPublic | SymbolFlags::kAbstract, {stringType()});
    ClassSymbol* k = declare("p.K", SymbolFlags::kPublic | SymbolFlags::kAbstract, nullptr, {i, j});
    link(k);
    CheckContext* env = envIn(k);
    EXPECT_EQ(NameResolver::findMethod(env, k, nm("h"), {stringType()}), hString);
    EXPECT_EQ(NameResolver::findMethod(env, k, nm("h"), {objectType()})->owner, i);
    // Object's methods are seen through an interface's linked scope.
    EXPECT_EQ(NameResolver::findMethod(env, i, nm("hashCode"), {})->owner->name, nm("Object"));
}

// ---- Fields of interfaces.

TEST_F(NameResolverTest, InterfaceFieldsAmbiguousOnlyWithDifferentOwners) {
    int iface = SymbolFlags::kPublic | SymbolFlags::kInterface | SymbolFlags::kAbstract;
    int constant = SymbolFlags::kPublic | SymbolFlags::kStatic | SymbolFlags::kFinal;
    ClassSymbol* i1 = declare("p.I1", iface);
    field(i1, "x", constant, intType());
    ClassSymbol* i2 = declare("p.I2", iface);
    field(i2, "x", constant, intType());
    // I3 extends I1, so it brings in the same x a second time.
    ClassSymbol* i3 = declare("p.I3", iface, nullptr);
    i3->interfaces = {i1};
    // Both reaches two different fields named x, one in each interface. Twice reaches the single x
    // of I1 by two paths, directly and through I3, and that is no ambiguity.
    ClassSymbol* both = declare("p.Both", SymbolFlags::kPublic, nullptr, {i1, i2});
    ClassSymbol* twice = declare("p.Twice", SymbolFlags::kPublic, nullptr, {i1, i3});
    link(both);
    link(twice);
    Symbol* x = NameResolver::findField(envIn(both), both, nm("x"));
    // This is an ASSERT because the report below only makes sense for an ambiguity.
    ASSERT_EQ(x->kind, FailureKinds::kAmbiguous);
    EXPECT_EQ(report(x, both, nm("x")),
              Lines{"error 304: reference to x is ambiguous; both variable x in interface p.I1 "
                    "and variable x in interface p.I2 match"});
    EXPECT_EQ(NameResolver::findField(envIn(twice), twice, nm("x"))->owner, i1);
}

// ---- Lookup order.

TEST_F(NameResolverTest, VariablesLocalsFirstThenFieldsOutwardThenPredefined) {
    ClassSymbol* outer = declare("p.V", SymbolFlags::kPublic);
    VariableSymbol* outerField = field(outer, "a", 0, intType());
    ClassSymbol* inner = declareMember(outer, "In", 0);
    VariableSymbol* innerField = field(inner, "b", 0, intType());
    link(outer);
    link(inner);
    // The context is that of In inside p.V, so b is found at the first class level and a one level
    // further out.
    CheckContext* env = classEnv(envIn(outer), inner);
    EXPECT_EQ(NameResolver::findVariable(env, nm("a")), outerField);
    EXPECT_EQ(NameResolver::findVariable(env, nm("b")), innerField);
    // The local has no owning class and is entered in the scope of the body. From then on it hides
    // the field a that the same lookup found before.
    auto* local = new VariableSymbol(0, nm("a"), longType(), nullptr);
    env->scope->enter(local);
    EXPECT_EQ(NameResolver::findVariable(env, nm("a")), local);
    // true is no keyword to the resolver: it is found as a predefined variable, after locals and
    // fields.
    EXPECT_EQ(NameResolver::findVariable(env, nm("true")), ctx().trueSymbol);
    // A name found nowhere gives the shared failure symbol, so comparing the pointer is enough.
    EXPECT_EQ(NameResolver::findVariable(env, nm("nothing")), NameResolver::missingVariable);
}

// Each step adds a candidate of the same name in another place and checks which one wins, so the
// steps build on each other in one unit and cannot be reordered freely.
TEST_F(NameResolverTest, TypesInTheFixedOrder) {
    ClassSymbol* here = declare("p.Here", SymbolFlags::kPublic);
    ClassSymbol* member = declareMember(here, "List", SymbolFlags::kPublic);
    link(here);
    CheckContext* env = envIn(here);
    CompilationUnitNode* unit = env->unit;
    // Basic types come first.
    EXPECT_EQ(NameResolver::findType(env, nm("int")), intType()->typeSymbol);
    // A member class hides every import.
    unit->onDemandScope->enter(lib("java.util.List"));
    EXPECT_EQ(NameResolver::findType(env, nm("List")), member);
    // Named import before the unit's package before on-demand imports.
    ClassSymbol* pkgVector = declare("p.Vector", SymbolFlags::kPublic);
    // The package is given a new scope that holds only p.Vector, so the package step has exactly
    // one class to find.
    unit->packageSymbol->members = new Scope(nullptr, unit->packageSymbol);
    unit->packageSymbol->members->enter(pkgVector);
    unit->onDemandScope->enter(lib("java.util.Vector"));
    EXPECT_EQ(NameResolver::findType(env, nm("Vector")), pkgVector);
    // By now Vector can come from all three places, and the named import must win over the package
    // class that was answered just before.
    unit->namedScope->enter(lib("java.util.Vector"));
    EXPECT_EQ(NameResolver::findType(env, nm("Vector")), lib("java.util.Vector"));
    // Two on-demand imports of one simple name are ambiguous.
    unit->onDemandScope->enter(lib("java.util.Date"));
    unit->onDemandScope->enter(lib("java.sql.Date"));
    Symbol* date = NameResolver::findType(env, nm("Date"));
    EXPECT_EQ(date->kind, FailureKinds::kAmbiguous);
    EXPECT_EQ(NameResolver::findType(env, nm("Nowhere")), NameResolver::missingClass);
}

// The lookup tries more than one kind. As a class hid is missing, as a variable it exists but is
// private; the second failure tells more, so it is the one reported.
TEST_F(NameResolverTest, SimpleNamesKeepTheMostInformativeFailure) {
    ClassSymbol* a = declare("p.S", SymbolFlags::kPublic);
    field(a, "hid", SymbolFlags::kPrivate, intType());
    ClassSymbol* b = declare("p.T", SymbolFlags::kPublic, a);
    link(b);
    CheckContext* env = envIn(b);
    reporter.lines.clear();
    Symbol* s = NameResolver::resolveSimpleName(SourcePosition::make(2, 5), nm("hid"), env, nullptr,
                                                KindBits::kVariable | KindBits::kClass);
    EXPECT_EQ(s, CompilerEnvironment::errorSymbol);
    EXPECT_EQ(reporter.lines, Lines{"error 306: variable hid has private access in class p.S"});
    // A name where a type or a package may stand is a package when no type has it.
    Symbol* pkg = NameResolver::resolveSimpleName(0, nm("somepkg"), env, nullptr,
                                                  KindBits::kClass | KindBits::kPackage);
    // No class is named somepkg, so the package reading is taken without any error. A package
    // cannot be known to be missing at this point.
    EXPECT_EQ(pkg->kind, SymbolKinds::kPackage);
    // The erroneous name is never reported again.
    reporter.lines.clear();
    // This name marks a place where an error has been reported before, so a lookup of it has to
    // stay silent.
    NameResolver::resolveSimpleName(0, CompilerUtil::errorName, env, nullptr, KindBits::kAnyValue);
    EXPECT_TRUE(reporter.lines.empty());
}

// ---- The class library through the environment-free entry points.

TEST_F(NameResolverTest, InternalMethodsPickTheMostSpecificOverload) {
    ClassSymbol* string = lib("java.lang.String");
    // The tests only need to know which overload was chosen, and its first parameter type tells
    // that.
    auto argOf = [&](Symbol* s) { return (*s->type->argTypes())[0]; };
    // An int also fits the overloads for long, float and double by widening; valueOf(int) is the
    // most specific.
    EXPECT_EQ(argOf(NameResolver::resolveInternalMethod(string, nm("valueOf"), intType())),
              intType());
    // String has no valueOf(String), so the argument falls to valueOf(Object).
    EXPECT_EQ(argOf(NameResolver::resolveInternalMethod(string, nm("valueOf"), stringType())),
              objectType());
    // A char would also fit int, so this checks that the exact overload is preferred.
    EXPECT_EQ(argOf(NameResolver::resolveInternalMethod(string, nm("valueOf"),
                                                        TypeEnvironment::typeByTag[kChar])),
              TypeEnvironment::typeByTag[kChar]);
    Symbol* type = NameResolver::resolveField(lib("java.lang.Integer"), nm("TYPE"));
    EXPECT_EQ(type->kind, SymbolKinds::kVariable);
    EXPECT_TRUE(reporter.lines.empty());
    reporter.lines.clear();
    // This entry point takes no context and reports a missing method itself, so the message can be
    // read without going through report.
    NameResolver::resolveInternalMethod(string, nm("noSuch"), intType());
    EXPECT_EQ(reporter.lines,
              Lines{"error 300: method noSuch(int) not found in class java.lang.String"});
}

TEST_F(NameResolverTest, PackageMembersAndLoadFailures) {
    ClassSymbol* javaLang = ctx().classFileManager->getPackage(nm("java.lang"));
    CheckContext* env = envIn(declare("p.U", SymbolFlags::kPublic));
    // The member of a package is the same symbol that the class file manager answers for the full
    // name.
    EXPECT_EQ(NameResolver::selectFromPackage(0, javaLang, nm("Object"), KindBits::kClass, env),
              lib("java.lang.Object"));
    Symbol* missing =
        NameResolver::selectFromPackage(0, javaLang, nm("Nope"), KindBits::kClass, env);
    // A class that cannot be loaded is answered as a failure symbol and not reported yet; the
    // message comes only once it passes through access.
    ASSERT_EQ(missing->kind, FailureKinds::kInaccessible);
    Lines lines = report(missing, nullptr, nm("java.lang.Nope"));
    ASSERT_EQ(lines.size(), 1u);
    // Only the start of the message is compared, as the text after the semicolon gives further
    // detail that this test leaves open.
    EXPECT_TRUE(lines[0].starts_with("error 302: cannot access class java.lang.Nope; "))
        << lines[0];
    // A class asked for where only a package may stand.
    reporter.lines.clear();
    // Object is a class, so it cannot serve as a package. Unlike the failed load above, this is
    // reported at once and the error symbol is answered.
    EXPECT_EQ(NameResolver::selectFromPackage(0, javaLang, nm("Object"), KindBits::kPackage, env),
              CompilerEnvironment::errorSymbol);
    EXPECT_EQ(reporter.lines,
              Lines{"error 474: package and class have same name: java.lang.Object"});
}

TEST_F(NameResolverTest, ConstructorsAreFoundOnlyInTheirOwnClass) {
    ClassSymbol* c = declare("p.C", SymbolFlags::kPublic);
    // Constructors are ordinary methods named <init>, but the messages below show the simple name
    // of the class instead.
    method(c, "<init>", SymbolFlags::kPublic, {intType()});
    ClassSymbol* hidden = declare("q.D", SymbolFlags::kPublic);
    method(hidden, "<init>", SymbolFlags::kPrivate, {});
    link(c);
    link(hidden);
    CheckContext* env = envIn(c);
    EXPECT_EQ(NameResolver::resolveConstructor(0, c, env, {intType()})->owner, c);
    // The context is shared by further lookups, so resolving a constructor must not leave the
    // exemption from the protected rule switched on.
    EXPECT_FALSE(env->siteExempt);
    reporter.lines.clear();
    // Object has a constructor without parameters, but constructors are not inherited, so it must
    // not be found for p.C, which declares only C(int).
    NameResolver::resolveConstructor(0, c, env, {});
    EXPECT_EQ(reporter.lines, Lines{"error 300: constructor C() not found in class p.C"});
    reporter.lines.clear();
    NameResolver::resolveConstructor(0, hidden, env, {});
    EXPECT_EQ(reporter.lines, Lines{"error 306: constructor D() has private access in class q.D"});
}

// ---- Inheritance cycles.

TEST_F(NameResolverTest, CyclicInheritanceIsReportedOnceAndBroken) {
    ClassSymbol* a = declare("p.CycA", SymbolFlags::kPublic);
    ClassSymbol* b = declare("p.CycB", SymbolFlags::kPublic, a);
    // The cycle can be closed only after both symbols exist, hence the assignment past declare.
    a->superclass = b;
    reporter.lines.clear();
    // Linking a runs through a, b and back to a. The cycle involves two classes but gives one
    // message, naming the class the check began with.
    link(a);
    EXPECT_EQ(reporter.lines, Lines{"error 362: cyclic inheritance involving class p.CycA"});
    // Putting Object in place of the superclass breaks the loop, so that later walks up the
    // superclass chain come to an end.
    EXPECT_EQ(a->superclass, lib("java.lang.Object"));
    // Object's members are seen through the broken class.
    EXPECT_FALSE(
        LookupFailure::isFailure(NameResolver::findMethod(envIn(a), a, nm("hashCode"), {})));
}

// ---- Checks.

TEST_F(NameResolverTest, ModifierChecks) {
    // mask holds the modifiers allowed at the place. A modifier outside it is reported and
    // removed: static | public, 0x9, becomes 0x1. Two that exclude each other are reported but
    // both kept, as 0x410 for abstract and final, and private with protected drops private. A null
    // message means that no report is expected: 0x20000 lies outside the mask and is still kept
    // silently.
    struct Case {
        int flags, mask;
        bool forClass;
        int answer;
        const char* message;
    } cases[] = {
        {0x8 | 0x1, 0x611, true, 0x1, "error 217: modifier static not allowed here"},
        {0x400 | 0x10, 0x611, true, 0x410,
         "error 216: illegal combination of modifiers: abstract and final"},
        {0x2 | 0x4, 0xDF, false, 0x4,
         "warning 219: obsolete syntax: `private protected' no longer supported, assuming "
         "`protected' instead"},
        {0x400 | 0x8, 0x53F, false, 0x408,
         "error 216: illegal combination of modifiers: abstract and static"},
        {0x1 | 0x2, 0xDF, false, 0x3,
         "error 216: illegal combination of modifiers: public and private"},
        {0x10 | 0x40, 0xDF, false, 0x50,
         "error 216: illegal combination of modifiers: final and volatile"},
        {0x20000 | 0x1, 0xDF, false, 0x20001, nullptr},
    };
    for (const Case& c : cases) {
        reporter.lines.clear();
        EXPECT_EQ(NameResolver::checkFlags(0, c.flags, c.mask, c.forClass), c.answer) << c.flags;
        // The whole list is compared, so a row fails also when one mistake leads to a second
        // message.
        EXPECT_EQ(reporter.lines, c.message ? Lines{c.message} : Lines{}) << c.flags;
    }
    // Interface members take the interface mask whatever is written.
    ClassDeclNode iface(0, SymbolFlags::kInterface, nm("I"), nullptr, {}, nullptr);
    // The derived context has an interface declaration as its tree, which is how checkModifiers
    // tells that a member of an interface is being checked.
    CheckContext* env = CheckContext::makeDerived(envIn(declare("p.W", 1)), &iface);
    reporter.lines.clear();
    // 0x19 is public, static and final. It is answered both when no modifier is written and when a
    // wrong one is, and only the second call gives a message.
    EXPECT_EQ(NameResolver::checkModifiers(0, 0, env, 0x19, 0xDF), 0x19);
    EXPECT_EQ(NameResolver::checkModifiers(0, 0x2, env, 0x19, 0xDF), 0x19);
    EXPECT_EQ(reporter.lines, Lines{"error 217: modifier private not allowed here"});
}

TEST_F(NameResolverTest, TypeChecksAndTheirMessages) {
    Type* byteType = TypeEnvironment::typeByTag[kByte];
    Type* boolType = TypeEnvironment::typeByTag[kBoolean];
    Type* any = TypeEnvironment::anyType;
    // A null message means the type is accepted. The constant 5 is an int but its value fits a
    // byte, so it passes; a long for an int is a loss of precision, and types with no conversion
    // at all are incompatible.
    struct Case {
        Type* found;
        Type* required;
        const char* message;
    } cases[] = {
        {intType(), longType(), nullptr},
        {IntConstantType::of(kInt, 5), byteType, nullptr},
        {longType(), intType(), "error 355: possible loss of precision: long, required: int"},
        {boolType, intType(), "error 354: incompatible types; found: boolean, required: int"},
        {stringType(), objectType(), nullptr},
        {objectType(), stringType(),
         "error 354: incompatible types; found: java.lang.Object, required: java.lang.String"},
        {any, intType(), nullptr},
        {boolType, any, nullptr},
    };
    for (const Case& c : cases) {
        reporter.lines.clear();
        Type* t = NameResolver::checkType(0, c.found, c.required);
        EXPECT_EQ(reporter.lines, c.message ? Lines{c.message} : Lines{});
        // A refused type is answered as the error type, so later checks stay quiet. If the
        // required type is itself erroneous, that one is answered; otherwise the found type comes
        // back unchanged, not widened to the required one.
        EXPECT_EQ(t, c.message ? any : c.required->tag == kAny ? c.required : c.found);
    }
    reporter.lines.clear();
    EXPECT_EQ(NameResolver::checkNonVoid(0, TypeEnvironment::typeByTag[kVoid]), any);
    EXPECT_EQ(NameResolver::checkObjectType(0, intType()), any);
    // The erroneous type also fails to be an object type, but adds no message: three calls give
    // only two lines.
    EXPECT_EQ(NameResolver::checkObjectType(0, any), any);
    EXPECT_EQ(reporter.lines, (Lines{"error 358: 'void' type not allowed here",
                                     "error 359: object type required, but int found"}));
    EXPECT_EQ(NameResolver::commonType(0, intType(), byteType), intType());
    // Neither char nor byte can hold all values of the other, as char is unsigned and byte is
    // signed, so the common type is int.
    EXPECT_EQ(NameResolver::commonType(0, TypeEnvironment::typeByTag[kChar], byteType), intType());
    EXPECT_EQ(NameResolver::commonType(0, TypeEnvironment::anythingType, stringType()),
              stringType());
    // The two object types are tried in both orders, because the answer must not depend on which
    // side comes first.
    EXPECT_EQ(NameResolver::commonType(0, stringType(), objectType()), objectType());
    EXPECT_EQ(NameResolver::commonType(0, objectType(), stringType()), objectType());
    EXPECT_EQ(NameResolver::commonType(0, ctx().nullType, stringType()), stringType());
}

TEST_F(NameResolverTest, CastableTable) {
    Type* runnable = lib("java.lang.Runnable")->type;
    // Integer is final and does not implement Runnable, so no object can be both and the cast is
    // refused. Number can have a subclass that implements Runnable, so that cast is allowed.
    Type* integer = lib("java.lang.Integer")->type;  // final
    Type* number = lib("java.lang.Number")->type;
    // Arrays of objects follow the cast rule of their elements in both directions, but arrays of
    // primitives need the same element type: int[] to long[] is refused although int to long is
    // not.
    struct Case {
        Type* from;
        Type* to;
        bool castable;
    } cases[] = {
        {intType(), TypeEnvironment::typeByTag[kChar], true},
        {TypeEnvironment::typeByTag[kBoolean], intType(), false},
        {objectType(), stringType(), true},
        {stringType(), integer, false},
        {runnable, number, true},
        {runnable, integer, false},
        {ArrayType::of(stringType()), ArrayType::of(objectType()), true},
        {ArrayType::of(objectType()), ArrayType::of(stringType()), true},
        {ArrayType::of(intType()), ArrayType::of(longType()), false},
        {ctx().nullType, stringType(), true},
        {TypeEnvironment::anyType, intType(), true},
    };
    // All rows run even after a failure, and the message names both types, since the row number is
    // not shown.
    for (const Case& c : cases)
        EXPECT_EQ(NameResolver::isCastable(c.from, c.to), c.castable)
            << ascii(c.from->toString()) << " -> " << ascii(c.to->toString());
}

TEST_F(NameResolverTest, KindWordsAndKindChecks) {
    // The words are joined by commas with "or" before the last one. An empty set has no word of
    // its own and falls back to "identifier".
    EXPECT_EQ(NameResolver::kindNames(KindBits::kVariable | KindBits::kMethod | KindBits::kClass),
              u"variable, method or class");
    EXPECT_EQ(NameResolver::kindNames(KindBits::kClass | KindBits::kPackage), u"class or package");
    EXPECT_EQ(NameResolver::kindNames(0), u"identifier");
    // The general value kind is called "value" where a kind is described, but "variable" where a
    // name is missing, which reads better in a "not found" message.
    EXPECT_EQ(NameResolver::kindText(KindBits::kAnyValue), u"value");
    EXPECT_EQ(NameResolver::absentKindName(KindBits::kAnyValue), u"variable");
    reporter.lines.clear();
    // The found kinds come before the required ones. The second call swaps only the required kind,
    // and its message names that one first: class required, value found.
    EXPECT_TRUE(NameResolver::checkKinds(0, KindBits::kAnyValue, KindBits::kAnyValue));
    EXPECT_FALSE(NameResolver::checkKinds(0, KindBits::kAnyValue, KindBits::kClass));
    EXPECT_EQ(reporter.lines, Lines{"error 361: class required, but value found"});
}

TEST_F(NameResolverTest, DuplicatesInOneScope) {
    ClassSymbol* c = declare("p.Dup", SymbolFlags::kPublic);
    field(c, "x", 0, intType());
    method(c, "m", 0, {intType()});
    // The second x has another type than the first, which does not help: variables clash by name
    // alone.
    auto* x2 = new VariableSymbol(0, nm("x"), longType(), c);
    auto* m2 = new MethodSymbol(
        0, nm("m"), MethodType::of({longType()}, TypeEnvironment::typeByTag[kVoid], nullptr), c);
    // m3 differs from the declared m only in its result type. The result is not part of the
    // signature, so it is a duplicate, whereas m2 takes a long and is an overload.
    auto* m3 = new MethodSymbol(0, nm("m"), MethodType::of({intType()}, longType(), nullptr), c);
    reporter.lines.clear();
    EXPECT_FALSE(NameResolver::checkDuplicate(0, x2, c->members));
    EXPECT_TRUE(NameResolver::checkDuplicate(0, m2, c->members));
    EXPECT_FALSE(NameResolver::checkDuplicate(0, m3, c->members));
    EXPECT_EQ(reporter.lines,
              (Lines{"error 450: duplicate definition of variable x in class p.Dup",
                     "error 450: duplicate definition of method m(int) in class p.Dup"}));
}

// ---- Unqualified methods and operators.

TEST_F(NameResolverTest, UnqualifiedMethodsStopAtTheInnermostClassThatHasTheName) {
    ClassSymbol* outer = declare("p.Out", SymbolFlags::kPublic);
    // Outer has f(int) and a g, Nest only f(String), so a call of f(int) from Nest could be
    // answered only by passing over the nearer f.
    MethodSymbol* outerF = method(outer, "f", 0, {intType()});
    MethodSymbol* outerG = method(outer, "g", 0, {});
    ClassSymbol* inner = declareMember(outer, "Nest", 0);
    method(inner, "f", 0, {stringType()});
    link(outer);
    link(inner);
    CheckContext* env = classEnv(envIn(outer), inner);
    // The inner f hides the outer one even where only the outer one would apply.
    EXPECT_EQ(NameResolver::findUnqualifiedMethod(env, nm("f"), {intType()})->kind,
              FailureKinds::kMissingMethod);
    // Nest has no g at all, so the search goes on outwards and finds Outer's.
    EXPECT_EQ(NameResolver::findUnqualifiedMethod(env, nm("g"), {}), outerG);
    // The same call that failed from Nest succeeds from Outer's own level, where f(int) is the
    // nearest f.
    EXPECT_EQ(NameResolver::findUnqualifiedMethod(envIn(outer), nm("f"), {intType()}), outerF);
}

TEST_F(NameResolverTest, OperatorsAreTheMostSpecificPredefinedFunction) {
    CheckContext* env = envIn(declare("p.Ops", SymbolFlags::kPublic));
    // Operators are looked up like methods, by the operator sign as the name and the operand types
    // as arguments. The cast is made only for a real method, so a failed lookup gives null.
    auto op = [&](std::vector<Type*> args) {
        Symbol* s = NameResolver::resolveSimpleName(0, nm("+"), env, &args, KindBits::kMethod);
        return s->kind == SymbolKinds::kMethod ? static_cast<OperatorSymbol*>(s) : nullptr;
    };
    ASSERT_NE(op({intType(), intType()}), nullptr);
    // int + long is computed as long, so the first parameter of the operator chosen is long and
    // the int is widened.
    EXPECT_EQ((*op({intType(), longType()})->type->argTypes())[0], longType());
    EXPECT_EQ(op({stringType(), stringType()})->opcode, CompilerEnvironment::kStringConcat);
    // One string operand is enough for concatenation, whatever stands on the other side in this
    // case an int.
    EXPECT_EQ(op({intType(), stringType()})->opcode, CompilerEnvironment::kStringConcat);
    reporter.lines.clear();
    // There is no + for boolean and int. The message names the class around the code, since that
    // is where an unqualified method would have been looked for.
    EXPECT_EQ(op({TypeEnvironment::typeByTag[kBoolean], intType()}), nullptr);
    EXPECT_EQ(reporter.lines, Lines{"error 300: method +(boolean, int) not found in class p.Ops"});
}

// ---- Static contexts and definite-assignment exemptions.

TEST_F(NameResolverTest, StaticContextsAndInitCheckExemptions) {
    ClassSymbol* outer = declare("p.St", SymbolFlags::kPublic);
    VariableSymbol* instanceField = field(outer, "i", 0, intType());
    VariableSymbol* staticField = field(outer, "s", SymbolFlags::kStatic, intType());
    // The constant's value lives in its type, so this field is static, final and already known,
    // unlike s.
    VariableSymbol* constant =
        field(outer, "k", SymbolFlags::kStatic | SymbolFlags::kFinal, IntConstantType::of(kInt, 3));
    ClassSymbol* nested = declareMember(outer, "SN", SymbolFlags::kStatic);
    ClassSymbol* member = declareMember(outer, "IN", 0);
    CheckContext* outerEnv = envIn(outer);
    EXPECT_FALSE(NameResolver::isStaticContext(outerEnv, outer));
    // Code in a static member class has no instance of the outer class, so it counts as static
    // towards Outer. The non-static member class next to it has one.
    EXPECT_TRUE(NameResolver::isStaticContext(classEnv(outerEnv, nested), outer));
    EXPECT_FALSE(NameResolver::isStaticContext(classEnv(outerEnv, member), outer));
    // The flag is set and cleared again because outerEnv goes on serving in the checks below.
    outerEnv->isStatic = true;
    EXPECT_TRUE(NameResolver::isStaticContext(outerEnv, outer));
    outerEnv->isStatic = false;

    // Field uses in the class's own initialisers and constructors are checked; uses elsewhere
    // are not.
    EXPECT_FALSE(NameResolver::isInitCheckExempt(outerEnv, instanceField));
    // By the time code for an instance runs, the static initialisers have had their turn, so the
    // static field needs no check there.
    EXPECT_TRUE(NameResolver::isInitCheckExempt(outerEnv, staticField));  // static from instance
    EXPECT_TRUE(NameResolver::isInitCheckExempt(outerEnv, constant));
    // The code belongs to another class than the field, so it cannot be part of the initialisation
    // that the check is about.
    EXPECT_TRUE(NameResolver::isInitCheckExempt(classEnv(outerEnv, member), instanceField));
    auto* local = new VariableSymbol(0, nm("loc"), intType(), nullptr);
    // Locals have no such exemption: their assignment can be followed within the body.
    EXPECT_FALSE(NameResolver::isInitCheckExempt(outerEnv, local));
    auto* plain =
        new MethodDeclNode(0, TreeTags::kMethodDecl, 0, nm("run"), {}, nullptr, {}, nullptr);
    auto* ctor = new MethodDeclNode(0, TreeTags::kMethodDecl, 0, CompilerUtil::initName, {},
                                    nullptr, {}, nullptr);
    // The same context is used with two methods in turn, which shows that the method in the
    // context decides: a plain method runs after construction and is exempt, a constructor is not.
    CheckContext* inMethod = CheckContext::makeDerived(outerEnv, plain);
    inMethod->method = plain;
    EXPECT_TRUE(NameResolver::isInitCheckExempt(inMethod, instanceField));
    inMethod->method = ctor;
    EXPECT_FALSE(NameResolver::isInitCheckExempt(inMethod, instanceField));
}

TEST_F(NameResolverTest, SymbolChecksAndDeprecation) {
    ClassSymbol* c = declare("p.Sym", SymbolFlags::kPublic | SymbolFlags::kAbstract);
    VariableSymbol* inst = field(c, "v", 0, intType());
    VariableSymbol* stat = field(c, "w", SymbolFlags::kStatic, intType());
    MethodSymbol* abs = method(c, "a", SymbolFlags::kAbstract, {});
    reporter.lines.clear();
    EXPECT_EQ(NameResolver::checkStatic(0, stat), stat);
    // A class needs no instance either, so it passes the static check unchanged, just like a
    // static field.
    EXPECT_EQ(NameResolver::checkStatic(0, c), c);
    EXPECT_EQ(NameResolver::checkStatic(0, inst), CompilerEnvironment::errorSymbol);
    EXPECT_EQ(NameResolver::checkNonAbstract(0, abs), CompilerEnvironment::errorSymbol);
    // A class name where a value is needed: the symbol exists, but it has the wrong kind, so it is
    // reported and replaced by the error symbol.
    EXPECT_EQ(NameResolver::checkSymbolKind(0, c, KindBits::kAnyValue),
              CompilerEnvironment::errorSymbol);
    // The flag is cleared first, so that the check afterwards proves it was set by this call.
    ctx().options.deprecationSeen = false;
    NameResolver::warnDeprecated(0, stat);
    EXPECT_TRUE(ctx().options.deprecationSeen);
    // Three errors and one warning in call order; the two accepted symbols at the start add no
    // line.
    EXPECT_EQ(reporter.lines,
              (Lines{"error 308: non-static variable v cannot be referenced from a static context",
                     "error 352: abstract method a() cannot be accessed directly",
                     "error 361: value required, but class found",
                     "warning 368: variable w in class p.Sym has been deprecated"}));
}

TEST_F(NameResolverTest, SourceFileNameIsCheckedInTheFirstRoundOnly) {
    ClassSymbol* c = declare("p.Pub", SymbolFlags::kPublic);
    // Of the three calls only this first one may warn. PUB.java differs from the class name in
    // case alone and is accepted, and the third call has the wrong name again but comes after the
    // first round.
    c->sourceFileName = nm("src/Other.java");
    reporter.lines.clear();
    NameResolver::checkSourceFileName(0, c, MessageCatalog::m475);
    c->sourceFileName = nm("src/PUB.java");
    NameResolver::checkSourceFileName(0, c, MessageCatalog::m475);
    ctx().options.firstRound = false;
    c->sourceFileName = nm("src/Other.java");
    NameResolver::checkSourceFileName(0, c, MessageCatalog::m475);
    EXPECT_EQ(
        reporter.lines,
        Lines{"warning 475: class Pub is public; should be declared in a file named Pub.java"});
}

// A tree whose attribution answers a fixed type, standing in for an initialiser.
class FixedTypeTree : public TreeNode {
  public:
    Type* answer;
    int calls = 0;
    // This is taken while attr runs, as the silence is lifted again afterwards. It is true only if
    // diagnostics were silenced and the context was static at that moment.
    bool sawSilent = false;
    explicit FixedTypeTree(Type* answer) : TreeNode(0, TreeTags::kIdent), answer(answer) {}
    // The expected kind and type are ignored. The answer is also stored in the node's own type, as
    // the result of attribution.
    Type* attr(CheckContext* env, int, Type*) override {
        ++calls;
        sawSilent = Diagnostics::silent && env->isStatic;
        return type = answer;
    }
};

TEST_F(NameResolverTest, FinalConstantTakesItsInitialisersValueOnce) {
    ClassSymbol* c = declare("p.K", SymbolFlags::kPublic);
    // The initialiser is an int constant while the variable is declared long, so the test also
    // sees the conversion: the result must be a long constant with the value 7.
    auto* init = new FixedTypeTree(IntConstantType::of(kInt, 7));
    auto* decl =
        new VarDeclNode(0, SymbolFlags::kFinal | SymbolFlags::kStatic, nm("K"), nullptr, init);
    // The initialiser is attributed later, apart from its declaration, so the declaration has to
    // carry the context to do it in.
    decl->env = envIn(c);
    auto* v =
        new VariableSymbol(SymbolFlags::kFinal | SymbolFlags::kStatic, nm("K"), longType(), c);
    // A set constantInit marks the value as still to be worked out. Evaluation clears it, which
    // makes the second call below do no work, so the initialiser is attributed just once.
    v->constantInit = decl;
    NameResolver::evalFinalConstant(v);
    ASSERT_TRUE(v->type->isPrimitive());
    EXPECT_EQ(v->type->tag, kLong);
    EXPECT_EQ(static_cast<PrimitiveType*>(v->type)->longValue(), 7);
    EXPECT_TRUE(init->sawSilent);
    // The silence must end with the evaluation, or later errors would be lost.
    EXPECT_FALSE(Diagnostics::silent);
    EXPECT_EQ(v->constantInit, nullptr);
    NameResolver::evalFinalConstant(v);
    EXPECT_EQ(init->calls, 1);
}

}  // namespace
}  // namespace kavo::test
