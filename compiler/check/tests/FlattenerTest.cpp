// FlattenerTest: inner-class flattening of small hand-made checked units: lifted classes in
// their order, "this0" fields and parameters, access methods with their numbers and codes, and
// captured locals of a local class.
#include <gtest/gtest.h>

#include "AssignNode.h"
#include "BlockNode.h"
#include "CheckTestEnvironment.h"
#include "ClassDeclNode.h"
#include "ClassNaming.h"
#include "CompilationUnitNode.h"
#include "Diagnostics.h"
#include "ExprStatementNode.h"
#include "IdentifierNode.h"
#include "ImportNode.h"
#include "InnerClassFlattener.h"
#include "MessageCatalog.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "NewInstanceNode.h"
#include "ReturnNode.h"
#include "SelectNode.h"
#include "SourcePosition.h"
#include "ThisSuperNode.h"
#include "TypeIdentNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"

namespace kavo::test {
namespace {

// Counts the errors reported while it is installed, by message number.
class CountingReporter : public IErrorReporter {
  public:
    // Numbers are kept in the order they were reported, so a test that compares the whole vector
    // checks count and order together.
    std::vector<int> numbers;
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    // Only the number is kept. Source and position are dropped, so these tests can't tell where an
    // error was reported.
    void error(const StoreRef&, int32_t, const CompilerMessage& m) override {
        numbers.push_back(m.getNumber());
    }
    void warning(const StoreRef&, int32_t, const CompilerMessage&) override {}
    // Taken from the vector, so the count always agrees with the recorded numbers.
    int32_t errorCount() override { return static_cast<int32_t>(numbers.size()); }
    int32_t warningCount() override { return 0; }
};

// The fixture stands in for the earlier compiler phases: its helpers build symbols and trees by
// hand and link them, and a test then runs just the flattener. Since the flattener changes the
// trees in place, tests keep pointers to the nodes they want to look at afterwards.
class FlattenerTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        previous = Diagnostics::reporter();
        // The reporter is a member of the fixture and dies with it, so the previous one must be
        // back in place before the test object goes away; TearDown does that.
        Diagnostics::setReporter(&reporter);
        intType = TypeEnvironment::typeByTag[TypeTags::kInt];
        voidType = TypeEnvironment::typeByTag[TypeTags::kVoid];
    }
    void TearDown() override {
        Diagnostics::setReporter(previous);
        CheckTest::TearDown();
    }

    // The column is the same everywhere; only the line distinguishes positions.
    static int pos(int line) { return SourcePosition::make(line, 5); }

    // A class symbol with its own member scope; a nested one is recorded as an instance class.
    ClassSymbol* classSym(const char* flatName, Symbol* owner, const char* simple = nullptr) {
        // Flags are 0, so a class made here is neither public nor static. Tests needing other
        // flags create the symbol directly.
        ClassSymbol* c = ClassSymbol::newClassSymbol(0, nm(flatName), owner);
        c->qualifiedName = nm(flatName);
        c->members = new Scope(nullptr, c);
        if (simple) {
            // A local class is owned by a method, but its naming record needs the enclosing class.
            // For "Outer$1L", owned by run, this steps up from run to Outer.
            ClassSymbol* outer = static_cast<ClassSymbol*>(
                owner->kind == SymbolKinds::kMethod ? owner->owner : owner);
            // The key is the qualified name, which must therefore be set before this point.
            // Without a simple name no record is made, and the class counts as top level.
            TypeEnvironment::nestedClasses[c->qualifiedName] =
                new ClassNaming(outer, nm(simple), 0);
        }
        return c;
    }

    // The tree takes its name from the symbol and is linked to it by hand, because no checker runs
    // here to do so.
    static ClassDeclNode* classTree(ClassSymbol* c, int line, std::vector<TreeNode*> members) {
        auto* t = new ClassDeclNode(pos(line), 0, c->name, nullptr, {},
                                    new BlockNode(pos(line), pos(line), std::move(members)));
        t->sym = c;
        return t;
    }

    // A constructor whose body is super().
    static MethodDeclNode* constructor(int line) {
        auto* call = new MethodCallNode(
            pos(line), new ThisSuperNode(pos(line), TreeTags::kSuper, nullptr), {});
        // The parameter list starts empty, so any parameter a test finds later was added by the
        // flattener.
        return new MethodDeclNode(
            pos(line), TreeTags::kMethodDecl, 0, MethodSymbol::initName, {}, nullptr, {},
            new BlockNode(pos(line), pos(line), {new ExprStatementNode(pos(line), call)}));
    }

    // Each method is declared void and without parameters. A parameter such as v of set(int v)
    // exists only as a symbol used in the body.
    static MethodDeclNode* method(const char* name, int line, std::vector<TreeNode*> stats) {
        return new MethodDeclNode(pos(line), TreeTags::kMethodDecl, 0, nm(name), {},
                                  new TypeIdentNode(pos(line), nm("void")), {},
                                  new BlockNode(pos(line), pos(line), std::move(stats)));
    }

    // Gives an identifier that is already resolved. Several uses of one variable share its symbol,
    // which is how they are known to mean the same thing.
    static IdentifierNode* use(Symbol* s, int line) {
        auto* i = new IdentifierNode(pos(line), s->name);
        i->sym = s;
        return i;
    }

    // The cast is unchecked, so the node must be one that carries a name. The result is compared
    // by pointer, which relies on equal texts giving the same Name object.
    static Name* nameOf(TreeNode* t) { return static_cast<SymbolNode*>(t)->name; }

    CountingReporter reporter;
    IErrorReporter* previous = nullptr;
    Type* intType = nullptr;
    Type* voidType = nullptr;
};

TEST_F(FlattenerTest, MemberClassesReachPrivateFieldsThroughAccessMethods) {
    ClassSymbol* outer = classSym("Outer", TypeEnvironment::rootPackage);
    ClassSymbol* inner = classSym("Outer$Inner", outer, "Inner");
    ClassSymbol* deep = classSym("Outer$Inner$Deep", inner, "Deep");
    // Private and owned by Outer: once Inner is a class of its own it can't touch this field
    // directly, which is what calls for access methods.
    auto* count = new VariableSymbol(SymbolFlags::kPrivate, nm("count"), intType, outer);
    outer->members->enter(count);
    // This symbol is needed only as the owner of v. It makes v a local of Inner's own method, so v
    // is not captured.
    auto* setSym =
        new MethodSymbol(0, nm("set"), MethodType::of({intType}, voidType, nullptr), inner);
    auto* v = new VariableSymbol(0, nm("v"), intType, setSym);

    // Inner: Inner() { super(); }  void get() { return count; }
    //        void set(int v) { count = v; count++; }   class Deep {}
    MethodDeclNode* ctor = constructor(3);
    auto* ret = new ReturnNode(pos(4), use(count, 4));
    MethodDeclNode* get = method("get", 4, {ret});
    auto* assign = new ExprStatementNode(
        pos(5), new AssignNode(pos(5), TreeTags::kAssign, use(count, 5), use(v, 5)));
    auto* incr =
        new ExprStatementNode(pos(6), new UnaryOpNode(pos(6), TreeTags::kPostInc, use(count, 6)));
    MethodDeclNode* set = method("set", 5, {assign, incr});
    ClassDeclNode* deepTree = classTree(deep, 7, {});
    // Deep is nested two levels down, so lifting has to work through Inner's body as well as
    // Outer's.
    ClassDeclNode* innerTree = classTree(inner, 2, {ctor, get, set, deepTree});
    ClassDeclNode* outerTree = classTree(outer, 1, {innerTree});
    auto* unit = new CompilationUnitNode(std::vector<TreeNode*>{outerTree}, nullptr);

    InnerClassFlattener::flattenUnit(unit);

    // Deeper classes are finished, and listed, first.
    ASSERT_EQ(unit->defs.size(), 3u);
    // The top-level class keeps its place, and the lifted ones follow it.
    EXPECT_EQ(unit->defs[0], outerTree);
    EXPECT_EQ(unit->defs[1], deepTree);
    EXPECT_EQ(unit->defs[2], innerTree);
    EXPECT_EQ(outerTree->body->stats.size(), 3u);  // Inner lifted out, three access methods in
    EXPECT_EQ(innerTree->name, nm("Outer$Inner"));
    EXPECT_EQ(innerTree->mods, SymbolFlags::kSynthetic);
    // The link set by classTree is cleared, so from here on the lifted class is known by its flat
    // name alone.
    EXPECT_EQ(innerTree->sym, nullptr);
    // The field itself is marked as well, as it is now used from outside its class. The protected
    // field of another package's class, in a later test, is not marked.
    EXPECT_TRUE(count->flags & SymbolFlags::kUsedElsewhere);

    // The outer instance: a synthetic final field, the constructor's first parameter, stored
    // right after the super call.
    auto* field = static_cast<VarDeclNode*>(innerTree->body->stats[0]);
    // The field comes before the members that were already there, so the constructor is no longer
    // the first entry.
    ASSERT_EQ(field->tag, TreeTags::kVarDecl);
    EXPECT_EQ(field->name, TreeFactory::this0Name);
    EXPECT_EQ(field->mods, SymbolFlags::kSynthetic | SymbolFlags::kFinal);
    EXPECT_EQ(nameOf(field->varType), nm("Outer"));
    ASSERT_EQ(ctor->params.size(), 1u);
    EXPECT_EQ(ctor->params[0]->name, TreeFactory::this0Name);
    // Entry 0 is still super(), which leaves the new store at 1.
    ASSERT_EQ(ctor->body->stats.size(), 2u);
    auto* store =
        static_cast<AssignNode*>(static_cast<ExprStatementNode*>(ctor->body->stats[1])->expr);
    ASSERT_EQ(store->tag, TreeTags::kAssign);
    // Field and parameter have the same name. The left side must go through "this" to mean the
    // field, while the bare name on the right means the parameter: this.this0 = this0.
    EXPECT_EQ(store->lhs->tag, TreeTags::kSelect);
    EXPECT_EQ(nameOf(store->lhs), TreeFactory::this0Name);
    EXPECT_EQ(static_cast<SelectNode*>(store->lhs)->selected->tag, TreeTags::kThis);
    EXPECT_EQ(nameOf(store->rhs), TreeFactory::this0Name);

    // Deep's outer instance is an Inner.
    auto* deepField = static_cast<VarDeclNode*>(deepTree->body->stats[0]);
    // The type is the directly enclosing class, not the outermost one.
    EXPECT_EQ(nameOf(deepField->varType), nm("Outer$Inner"));

    // Uses: this0.access$071(), this0.access$049(v), this0.access$077().
    auto callName = [&](TreeNode* t) {
        // The checks are EXPECT because ASSERT returns without a value, which a lambda returning a
        // string does not allow. A wrong node kind is therefore reported and then still cast.
        EXPECT_EQ(t->tag, TreeTags::kCall);
        auto* sel = static_cast<SelectNode*>(static_cast<MethodCallNode*>(t)->method);
        EXPECT_EQ(sel->tag, TreeTags::kSelect);
        EXPECT_EQ(nameOf(sel->selected), TreeFactory::this0Name);
        return sel->name->str();
    };
    // The name is the member's number, here 0, followed by a two-digit code for the kind of
    // access: 71 for a read, 49 for an assignment, 77 for a postfix increment.
    EXPECT_EQ(callName(ret->expr), "access$071");
    EXPECT_EQ(callName(assign->expr), "access$049");
    ASSERT_EQ(static_cast<MethodCallNode*>(assign->expr)->args.size(), 1u);
    // The right side of the assignment becomes the argument. It stays a plain identifier because v
    // belongs to set itself.
    EXPECT_EQ(static_cast<MethodCallNode*>(assign->expr)->args[0]->tag, TreeTags::kIdent);
    EXPECT_EQ(callName(incr->expr), "access$077");

    // The access methods, in code order, one number for the field.
    std::vector<std::string> names;
    for (size_t i = 0; i < 3; ++i) {
        auto* m = static_cast<MethodDeclNode*>(outerTree->body->stats[i]);
        ASSERT_EQ(m->tag, TreeTags::kMethodDecl);
        // The methods are not static: they are called on this0 and so reach the field of that very
        // instance.
        EXPECT_EQ(m->mods, SymbolFlags::kSynthetic | SymbolFlags::kFinal);
        names.push_back(m->name->str());
    }
    // The uses came in the order 71, 49, 77, but the methods are sorted by code. The output thus
    // doesn't depend on which access is met first.
    EXPECT_EQ(names, (std::vector<std::string>{"access$049", "access$071", "access$077"}));
    auto* setter = static_cast<MethodDeclNode*>(outerTree->body->stats[0]);
    ASSERT_EQ(setter->params.size(), 1u);
    // The parameter gets a generated name, not the name v from the place of use.
    EXPECT_EQ(setter->params[0]->name, TreeFactory::paramName(0));
    auto* body = static_cast<ReturnNode*>(setter->body->stats[0]);
    ASSERT_EQ(body->tag, TreeTags::kReturn);
    // The assignment is returned, not just executed, because the call replaces an expression whose
    // value may be needed.
    EXPECT_EQ(body->expr->tag, TreeTags::kAssign);
    EXPECT_TRUE(reporter.numbers.empty());
}

TEST_F(FlattenerTest, LocalClassesCaptureLocalsBeforeTheOuterInstance) {
    ClassSymbol* outer = classSym("Outer", TypeEnvironment::rootPackage);
    auto* runSym = new MethodSymbol(0, nm("run"), MethodType::of({}, voidType, nullptr), outer);
    ClassSymbol* local = classSym("Outer$1L", runSym, "L");
    auto* k = new VariableSymbol(0, nm("k"), intType, runSym);  // not final: 555
    k->flags |= SymbolFlags::kUsedElsewhere;
    // The constructor symbol already lists the outer instance, while the constructor tree and the
    // creation below have no parameters or arguments yet. The captured k appears in neither.
    auto* lCtor = new MethodSymbol(0, MethodSymbol::initName,
                                   MethodType::of({outer->type}, voidType, nullptr), local);

    // void run() { int k; class L { L() { super(); } void show() { k; k; } } new L(); }
    MethodDeclNode* ctor = constructor(4);
    // Two uses on different lines, so that a report per use would show up as two errors.
    auto* firstUse = new ExprStatementNode(pos(5), use(k, 5));
    auto* secondUse = new ExprStatementNode(pos(6), use(k, 6));
    MethodDeclNode* show = method("show", 5, {firstUse, secondUse});
    ClassDeclNode* localTree = classTree(local, 3, {ctor, show});
    // The outer instance starts out as a separate part of the creation. Flattening must turn it
    // into an ordinary argument.
    auto* creation =
        new NewInstanceNode(pos(8), new ThisSuperNode(pos(8), TreeTags::kThis, use(outer, 8)),
                            use(local, 8), {}, nullptr);
    creation->constructor = lCtor;
    auto* kDecl =
        new VarDeclNode(pos(2), 0, k->name, new TypeIdentNode(pos(2), nm("int")), nullptr);
    MethodDeclNode* run =
        method("run", 2, {kDecl, localTree, new ExprStatementNode(pos(8), creation)});
    ClassDeclNode* outerTree = classTree(outer, 1, {run});
    auto* unit = new CompilationUnitNode(std::vector<TreeNode*>{outerTree}, nullptr);

    InnerClassFlattener::flattenUnit(unit);

    ASSERT_EQ(unit->defs.size(), 2u);
    EXPECT_EQ(unit->defs[1], localTree);
    // Three statements went in: the declaration of k, the class and the creation.
    EXPECT_EQ(run->body->stats.size(), 2u);  // the class declaration statement is gone
    // One report for the non-final local, however often it is used.
    EXPECT_EQ(reporter.numbers, std::vector<int>{555});

    // Fields: val$k first, then this0.
    ASSERT_GE(localTree->body->stats.size(), 4u);
    // Four entries are the least possible: the two new fields, the constructor and show.
    EXPECT_EQ(nameOf(localTree->body->stats[0])->str(), "val$k");
    EXPECT_EQ(nameOf(localTree->body->stats[1]), TreeFactory::this0Name);
    // Uses read the field through this.
    auto* read = static_cast<SelectNode*>(firstUse->expr);
    ASSERT_EQ(read->tag, TreeTags::kSelect);
    EXPECT_EQ(read->name->str(), "val$k");
    EXPECT_EQ(read->selected->tag, TreeTags::kThis);

    // The constructor: (val$k, this0); the creation passes (k, this).
    ASSERT_EQ(ctor->params.size(), 2u);
    // Parameters follow the order of the fields, captured locals first.
    EXPECT_EQ(ctor->params[0]->name->str(), "val$k");
    EXPECT_EQ(ctor->params[1]->name, TreeFactory::this0Name);
    ASSERT_EQ(creation->args.size(), 2u);
    // The creation stands in run, where k is still in scope, so it passes k itself and not val$k.
    // Arguments must line up with the parameters above: k for val$k, this for this0.
    EXPECT_EQ(nameOf(creation->args[0]), k->name);
    EXPECT_EQ(creation->args[1]->tag, TreeTags::kThis);
    // The outer instance now travels as an argument; left here too, it would be given twice.
    EXPECT_EQ(creation->outer, nullptr);
    EXPECT_EQ(nameOf(creation->clazz)->str(), "Outer$1L");
}

TEST_F(FlattenerTest, ProtectedMembersOfAnotherPackageGoThroughTheSubclass) {
    ClassSymbol* other = ClassSymbol::newPackageSymbol(nm("other"), TypeEnvironment::rootPackage);
    // Created directly instead of through classSym, because it has to be public.
    ClassSymbol* base = ClassSymbol::newClassSymbol(SymbolFlags::kPublic, nm("Base"), other);
    base->members = new Scope(nullptr, base);
    // The field is not entered in the scope of Base; the tree reaches it only through the symbol.
    auto* hidden = new VariableSymbol(SymbolFlags::kProtected, nm("hidden"), intType, base);
    ClassSymbol* main = classSym("Main", TypeEnvironment::rootPackage);
    // Only Main gets this superclass. That difference between Main and Inner decides which class
    // can read the field.
    main->superclass = base;
    ClassSymbol* inner = classSym("Main$Inner", main, "Inner");

    auto* read = new ExprStatementNode(pos(3), use(hidden, 3));
    ClassDeclNode* innerTree = classTree(inner, 2, {method("run", 3, {read})});
    ClassDeclNode* mainTree = classTree(main, 1, {innerTree});
    auto* unit = new CompilationUnitNode(std::vector<TreeNode*>{mainTree}, nullptr);

    InnerClassFlattener::flattenUnit(unit);

    // Inner does not inherit from Base and is in another package: Main, which does, reads the
    // field for it.
    ASSERT_EQ(read->expr->tag, TreeTags::kCall);
    auto* sel = static_cast<SelectNode*>(static_cast<MethodCallNode*>(read->expr)->method);
    EXPECT_EQ(sel->name->str(), "access$071");
    EXPECT_EQ(nameOf(sel->selected), TreeFactory::this0Name);
    // The count is 1 as before, but the entry is new: Inner has moved out and the access method
    // has come in.
    ASSERT_EQ(mainTree->body->stats.size(), 1u);
    auto* accessor = static_cast<MethodDeclNode*>(mainTree->body->stats[0]);
    EXPECT_EQ(accessor->name->str(), "access$071");
    auto* ret = static_cast<ReturnNode*>(accessor->body->stats[0]);
    EXPECT_EQ(nameOf(ret->expr), hidden->name);
    // The member of the other package's class is left as it was.
    EXPECT_FALSE(hidden->flags & SymbolFlags::kUsedElsewhere);
}

TEST_F(FlattenerTest, ImportsOfMemberClassesDisappear) {
    ClassSymbol* outer = classSym("Outer", TypeEnvironment::rootPackage);
    ClassSymbol* java = ClassSymbol::newPackageSymbol(nm("java"), TypeEnvironment::rootPackage);
    // Neither select has a symbol of its own. The two imports differ in their qualifier, a class
    // here and a package in the next.
    auto* ofMember = new ImportNode(pos(1), new SelectNode(pos(1), use(outer, 1), nm("Inner")));
    auto* ofPackage = new ImportNode(pos(2), new SelectNode(pos(2), use(java, 2), nm("lang")));
    ClassDeclNode* outerTree = classTree(outer, 3, {});
    auto* unit =
        new CompilationUnitNode(std::vector<TreeNode*>{ofMember, ofPackage, outerTree}, nullptr);
    InnerClassFlattener::flattenUnit(unit);
    // What remains keeps its order.
    EXPECT_EQ(unit->defs, (std::vector<TreeNode*>{ofPackage, outerTree}));
}

TEST_F(FlattenerTest, AccessMethodNamesCarryTwoCodeDigits) {
    // The code takes the last two digits and the number whatever comes before, without padding. So
    // 1249 can only be number 12 with code 49, and 356 number 3 with code 56.
    EXPECT_EQ(InnerClassFlattener::accessName(0, 71)->str(), "access$071");
    EXPECT_EQ(InnerClassFlattener::accessName(12, 49)->str(), "access$1249");
    EXPECT_EQ(InnerClassFlattener::accessName(3, 56)->str(), "access$356");
}

}  // namespace
}  // namespace kavo::test
