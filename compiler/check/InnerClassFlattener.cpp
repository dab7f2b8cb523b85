// InnerClassFlattener: the translation of statements and expressions, the captured-local and
// member rewrites, the completion of local-class constructors and calls, and access methods.
#include "InnerClassFlattener.h"

#include <algorithm>
#include <string>

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "ArrayTypeNode.h"
#include "AssignNode.h"
#include "BinaryOpNode.h"
#include "BlockNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Diagnostics.h"
#include "DoWhileNode.h"
#include "ExprStatementNode.h"
#include "ForNode.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "ImportNode.h"
#include "LabelNode.h"
#include "MessageCatalog.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "NewArrayNode.h"
#include "NewInstanceNode.h"
#include "ReturnNode.h"
#include "Scope.h"
#include "SelectNode.h"
#include "SwitchNode.h"
#include "SynchronizedNode.h"
#include "ThisSuperNode.h"
#include "ThrowNode.h"
#include "TryNode.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "TypeIdentNode.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"
#include "WhileNode.h"

namespace kavo {

// These tables serve one compilation unit. flattenUnit clears them, the tree walk fills them, and
// the passes after the walk read them to add constructor parameters, fields and access methods. A
// member keeps the number of its first use, and that number becomes part of its access method
// names.
std::unordered_map<Symbol*, int> InnerClassFlattener::accessNumbers;
int InnerClassFlattener::accessCounter = 0;
// The kinds of use seen for each variable, sorted and without duplicates: kPos for a read,
// otherwise the tag of the assignment or increment. Each code leads to at least one access method.
std::unordered_map<Symbol*, std::vector<int>> InnerClassFlattener::accessCodes;
std::unordered_map<Symbol*, std::vector<std::pair<int, Type*>>>
    InnerClassFlattener::compoundOperands;
// The order of each list is a contract: constructor parameters, creation arguments and fields are
// all produced from it in the same order. Lists are appended to and never reordered, and must be
// complete before any of the three is generated.
std::unordered_map<ClassSymbol*, std::vector<VariableSymbol*>> InnerClassFlattener::capturedVars;
std::vector<ClassDeclNode*> InnerClassFlattener::liftedClasses;
// Parallel to pendingEnvs: entry i of one belongs to entry i of the other, so both are filled
// together in recordPending.
std::vector<TreeNode*> InnerClassFlattener::pendingCalls;
std::vector<FlattenEnv*> InnerClassFlattener::pendingEnvs;
std::unordered_map<Symbol*, ClassSymbol*> InnerClassFlattener::protectedHosts;
// Keeps the members in order of first use. Access methods are generated by walking this list,
// because the order of an unordered map would not be a dependable output order.
std::vector<Symbol*> InnerClassFlattener::accessedMembers;

namespace {

using namespace TreeTags;
using Flat = InnerClassFlattener;

TreeFactory* F() {
    return TreeFactory::shared();
}

// Access checks and paths to enclosing instances are relative to this class, so code that works on
// a tree later must first set the class the tree belongs to and afterwards restore the previous
// one.
ClassSymbol* currentClass() {
    return F()->currentClass;
}

TreeNode* transExpr(TreeNode* t, FlattenEnv* env);
TreeNode* transStat(TreeNode* t, FlattenEnv* env);

// Private constructors with their declarations, and those of them that another class of the
// unit calls (super(...) of a nested subclass, new of a nested class): once the classes are
// apart, such a constructor cannot stay private.
std::unordered_map<Symbol*, MethodDeclNode*> privateConstructors;
// The same constructor may be listed several times; clearing its private flag again changes
// nothing.
std::vector<Symbol*> constructorsUsedElsewhere;

// The trees of the unit's local classes, which get their "val$" fields once the captured lists
// are complete; while set, a capture is one passed on (a class that creates or extends a
// capturing local class), which 555 has already been reported for at the direct use.
std::vector<ClassDeclNode*> localClassTrees;
bool passingOn = false;

// Must run while the using class is current, since a use counts when the constructor's owner is a
// different class. A null constructor is ignored.
void noteConstructorUse(Symbol* ctor) {
    if (ctor && (ctor->flags & SymbolFlags::kPrivate) && ctor->owner != currentClass())
        constructorsUsedElsewhere.push_back(ctor);
}

// ---- Small facts about symbols.

bool isClassSymbol(const Symbol* s) {
    return s && s->kind == SymbolKinds::kClass;
}

// The nearest class enclosing c: its owner class, or the class of its owner method.
ClassSymbol* outerClassOf(const Symbol* c) {
    // A local class is owned by a method, so one more step leads to the class: for L declared in
    // method m of A the owner is m, and the answer is A. A top-level class, owned by its package,
    // gives null.
    const Symbol* o = c ? c->owner : nullptr;
    if (!o) return nullptr;
    if (o->kind == SymbolKinds::kMethod) o = o->owner;
    return o && o->kind == SymbolKinds::kClass ? static_cast<ClassSymbol*>(const_cast<Symbol*>(o))
                                               : nullptr;
}

// Declared in a method (local and anonymous classes).
bool isLocalClass(const Symbol* c) {
    return c && c->owner && c->owner->kind == SymbolKinds::kMethod;
}

// True for member classes as well as local ones, since neither is owned directly by a package.
bool isNestedClass(const Symbol* c) {
    return c && c->owner && c->owner->kind != SymbolKinds::kPackage;
}

const Symbol* packageOf(const Symbol* s) {
    while (s && s->kind != SymbolKinds::kPackage) s = s->owner;
    return s;
}

// The type is preferred, as it also covers expressions that are not names. Without one, an
// identifier or selection that denotes a class is taken by its symbol. The answer may be null.
ClassSymbol* classOfTree(TreeNode* t) {
    if (!t) return nullptr;
    if (t->type && t->type->typeSymbol) return t->type->typeSymbol;
    Symbol* s = nullptr;
    if (t->tag == kIdent) s = static_cast<IdentifierNode*>(t)->sym;
    if (t->tag == kSelect) s = static_cast<SelectNode*>(t)->sym;
    return isClassSymbol(s) ? static_cast<ClassSymbol*>(s) : nullptr;
}

// The field, the constructor parameter and the uses of a captured local all get their name here,
// so they agree: x becomes "val$x".
Name* valName(const Symbol* v) {
    return TreeFactory::valPrefixName->join(v->name);
}

// The class of the nearest class environment.
FlattenEnv* classEnv(FlattenEnv* env) {
    while (env && !env->classTree) env = env->outer;
    return env;
}

// Inside a constructor of the class that `env` is in (its this0 and val$ fields may not be set).
bool inConstructor(FlattenEnv* env) {
    // The search ends at the first class environment. Code of a class declared inside a
    // constructor is therefore not counted as being in that constructor, because it runs as part
    // of another object.
    for (; env && !env->classTree; env = env->outer)
        if (env->inConstructor) return true;
    return false;
}

// The first statement is this(...): the constructor it calls sets the synthetic fields.
bool startsWithThisCall(const MethodDeclNode* m) {
    if (!m->body || m->body->stats.empty()) return false;
    TreeNode* s = m->body->stats.front();
    if (s->tag != kExprStatement) return false;
    TreeNode* e = static_cast<ExprStatementNode*>(s)->expr;
    return e && e->tag == kCall && static_cast<MethodCallNode*>(e)->method->tag == kThis;
}

// this.field = param, after the constructor's first statement (the super or this call).
void insertAfterFirst(MethodDeclNode* m, std::vector<TreeNode*> stats) {
    // Later insertions land in front of earlier ones. transMethod adds the this0 assignment first
    // and completePending the captured values afterwards, so the body reads: constructor call,
    // val$ assignments, this0 assignment, then the rest.
    if (!m->body || stats.empty()) return;
    auto& body = m->body->stats;
    body.insert(body.begin() + (body.empty() ? 0 : 1), stats.begin(), stats.end());
}

// On the right the simple name means the constructor parameter, which hides the field of the same
// name; the explicit this on the left reaches the field.
TreeNode* assignFieldFromParam(Name* name) {
    return F()->makeExprStatement(
        F()->makeAssign(F()->makeSelect(F()->makeThis(), name), F()->makeIdent(name)));
}

// ---- Paths to enclosing instances.

// "this" when the current class is d or inherits from it; else this0 followed by one this0
// per enclosing class passed until one that is d or inherits from it.
TreeNode* outerPath(ClassSymbol* d) {
    // With C nested in B nested in A, a member of A used in C gives this0.this0: the path starts
    // at B, B is not an A, so one more step is added, and A ends the loop. The first this0 is a
    // bare identifier, so inside a constructor it finds the parameter, which has its value before
    // the field is assigned.
    ClassSymbol* cc = currentClass();
    if (!d || cc->inheritsFrom(d)) return F()->makeThis();
    TreeNode* path = F()->makeIdent(TreeFactory::this0Name);
    for (ClassSymbol* c = outerClassOf(cc); c && !c->inheritsFrom(d); c = outerClassOf(c))
        path = F()->makeSelect(path, TreeFactory::this0Name);
    return path;
}

// C.this: "this" only in C itself; elsewhere the lexically enclosing instance of C, even when
// the current class (or a class between) inherits from C.
TreeNode* qualifiedThisPath(ClassSymbol* d) {
    // The comparison is by identity. If B extends A and is nested in A, A.this inside B must give
    // this0, the enclosing object; outerPath would answer this, because B inherits from A.
    ClassSymbol* cc = currentClass();
    if (!d || cc == d) return F()->makeThis();
    TreeNode* path = F()->makeIdent(TreeFactory::this0Name);
    for (ClassSymbol* c = outerClassOf(cc); c && c != d; c = outerClassOf(c))
        path = F()->makeSelect(path, TreeFactory::this0Name);
    return path;
}

// ---- Access methods.

// The class that must reach member m for the current class through an access method, or null
// when the current class may use it directly: the owner of a private member of another class;
// for a protected member of another package's class that the current class does not inherit,
// the enclosing class (reached through `via`, or the nearest enclosing one) that inherits it.
ClassSymbol* accessHost(Symbol* m, ClassSymbol* via) {
    auto* owner = static_cast<ClassSymbol*>(m->owner);
    ClassSymbol* cc = currentClass();
    // A private member is settled by ownership alone, so this works in both directions: an inner
    // class reaching its outer class and an outer class reaching a nested one.
    if (m->flags & SymbolFlags::kPrivate) return owner != cc ? owner : nullptr;
    if (!(m->flags & SymbolFlags::kProtected) || packageOf(owner) == packageOf(cc) ||
        cc->inheritsFrom(owner))
        return nullptr;
    // The current class was ruled out above, so the search starts one class further out and takes
    // the nearest match.
    for (ClassSymbol* c = outerClassOf(cc); c; c = outerClassOf(c)) {
        if ((via == nullptr || c == via) && c->inheritsFrom(owner)) return c;
    }
    return nullptr;
}

// The type an access method's parameter takes for a value of type t: its own type without a
// constant, Object for null.
Type* parameterType(Type* t) {
    // A constant's type carries its value, so it cannot be declared as a parameter type: the type
    // of the constant 5 becomes plain int, that of a string constant becomes String.
    CompilerContext& cx = CompilerContext::instance();
    if (t->tag >= TypeTags::kByte && t->tag <= TypeTags::kBoolean)
        return TypeEnvironment::typeByTag[t->tag];
    if (t->tag == TypeTags::kNull) return cx.objectType;
    if (t->tag == TypeTags::kClass && t->isPrimitive()) return cx.stringType;
    return t;
}

bool isCompoundCode(int code) {
    return code > kAssign && code <= kLastAssignOp;
}

// The argument must be an assignment or an increment or decrement: any tag outside the assignment
// range is treated as a unary node.
TreeNode* operandOf(TreeNode* assignment) {
    if (!assignment) return nullptr;
    if (assignment->tag >= kAssign && assignment->tag <= kLastAssignOp)
        return static_cast<AssignNode*>(assignment)->lhs;
    return static_cast<UnaryOpNode*>(assignment)->operand;
}

// The access method's name for member m used in tree t; numbers m on its first use.
Name* accessNameFor(Symbol* m, ClassSymbol* host, TreeNode* t, FlattenEnv* env) {
    // The first use also marks where the access method belongs. A private member gets
    // kUsedElsewhere, which addAccessMethods tests in the owner; any other member is entered with
    // its host. Later uses reuse the number and may add a code.
    auto found = Flat::accessNumbers.find(m);
    if (found == Flat::accessNumbers.end()) {
        found = Flat::accessNumbers.emplace(m, Flat::accessCounter++).first;
        Flat::accessedMembers.push_back(m);
        if (m->flags & SymbolFlags::kPrivate) {
            m->flags |= SymbolFlags::kUsedElsewhere;
        } else {
            Flat::protectedHosts[m] = host;
        }
        if (m->kind == SymbolKinds::kVariable) Flat::accessCodes[m];
    }
    int code = kPos;
    if (m->kind == SymbolKinds::kVariable) {
        // The node itself is compared, not the symbol. In p.x += 1 with both p and x private, x is
        // the operand and gets the += code, while p, visited in the same environment, is a plain
        // read. For a[i] = v the operand is the index expression, so a is read too.
        if (env->assignment && operandOf(env->assignment) == t) code = env->assignment->tag;
        std::vector<int>& codes = Flat::accessCodes[m];
        auto at = std::lower_bound(codes.begin(), codes.end(), code);
        if (at == codes.end() || *at != code) codes.insert(at, code);
        if (isCompoundCode(code)) {
            // x op= v takes any v the operator accepts (an int for a char field, a long for an
            // int field): when a call could not pass v as the variable's type, the access
            // method's parameter has v's type.
            Type* operand = parameterType(static_cast<AssignNode*>(env->assignment)->rhs->type);
            // Widening to the variable's type lets uses share a method: adding a byte or an int to
            // an int field both take an int parameter. Adding a long keeps long, giving a second
            // method with the same name and another signature.
            if (operand->subtype(m->type)) operand = m->type;
            auto& operands = Flat::compoundOperands[m];
            bool known = false;
            for (const auto& [c, t] : operands)
                known = known || (c == code && t->typeSig() == operand->typeSig());
            if (!known) operands.emplace_back(code, operand);
        }
    }
    return Flat::accessName(found->second, code);
}

// The qualifier of member m used by simple name from the current class.
TreeNode* memberQualifier(Symbol* m, ClassSymbol* host) {
    // A static member is named through its class in full, needing no instance. An instance member
    // is reached through the enclosing object that is, or inherits from, the owner or host.
    ClassSymbol* owner = host ? host : static_cast<ClassSymbol*>(m->owner);
    if (m->flags & SymbolFlags::kStatic) return F()->makeQualifiedName(owner->fullName());
    return outerPath(owner);
}

TreeNode* memberRewrite(Symbol* m, TreeNode* t, FlattenEnv* env) {
    auto* owner = static_cast<ClassSymbol*>(m->owner);
    // A variable becomes a call with no arguments; transAssignment fills in the value when the use
    // is an assignment. For a method just the new name is returned, because the surrounding call
    // node already holds the arguments.
    if (ClassSymbol* host = accessHost(m, nullptr)) {
        TreeNode* sel = F()->makeSelect(memberQualifier(m, host), accessNameFor(m, host, t, env));
        return m->kind == SymbolKinds::kVariable ? F()->makeCall(sel, {}) : sel;
    }
    // No access method is needed here, but the simple name would not be found in the current class
    // once the classes are separated, so it is qualified. Interface members, members of the
    // predefined class and inherited members keep their simple names.
    if (!(owner->flags & SymbolFlags::kInterface) && owner != TypeEnvironment::predefinedClass &&
        !currentClass()->inheritsFrom(owner))
        return F()->makeSelect(memberQualifier(m, nullptr), m->name);
    return t;
}

// ---- Captured locals.

TreeNode* capturedLocal(VariableSymbol* v, TreeNode* t, FlattenEnv* env) {
    if (!v->owner || v->owner->kind != SymbolKinds::kMethod) return t;
    Symbol* declaringClass = v->owner->owner;
    ClassSymbol* local = nullptr;
    FlattenEnv* e = env;
    // Walks outwards to the class whose method declares v, remembering the last class passed. If
    // method m of A declares x, and L in m contains M, a use in M ends with local equal to L. The
    // value is stored once, in L, and M reaches it through this0.
    for (; e; e = e->outer) {
        if (!e->classTree) continue;
        if (e->enclosingClass == declaringClass) break;
        local = e->enclosingClass;
    }
    // No class lies between the use and the declaration, or the declaring class is not on the
    // chain, so the name stays as it is.
    if (!e || !local) return t;
    std::vector<VariableSymbol*>& captured = Flat::capturedVars[local];
    // A variable enters the list once, at its first capture. That position fixes its place among
    // the constructor parameters.
    if (std::find(captured.begin(), captured.end(), v) == captured.end()) {
        if (!(v->flags & SymbolFlags::kFinal) && !passingOn)
            Diagnostics::error(t->position, MessageCatalog::m555, v);
        captured.push_back(v);
    }
    // A constructor of the capturing class has the value as its parameter of that name.
    if (local == currentClass() && inConstructor(env)) return F()->makeIdent(valName(v));
    return F()->makeSelect(outerPath(local), valName(v));
}

// ---- Expressions.

void transExprs(std::vector<TreeNode*>& trees, FlattenEnv* env) {
    for (TreeNode*& t : trees) t = transExpr(t, env);
}

TreeNode* transIdent(IdentifierNode* t, FlattenEnv* env) {
    Symbol* s = t->sym;
    // The symbol's kind and owner decide every rewrite below, so an identifier without one is
    // kept.
    if (!s) return t;
    switch (s->kind) {
        case SymbolKinds::kPackage:
            return t;
        case SymbolKinds::kClass:
            // Nested classes become separate classes of the unit, so their simple name is replaced
            // by the full one. Type identifiers and top-level classes stay.
            if (dynamic_cast<TypeIdentNode*>(t) || !isNestedClass(s)) return t;
            return F()->makeQualifiedName(s->fullName());
        case SymbolKinds::kVariable:
            if (s->owner && s->owner->kind == SymbolKinds::kClass) return memberRewrite(s, t, env);
            // This test is broad: it also catches a captured variable's uses in its own method.
            // capturedLocal sorts these out and returns them unchanged.
            if ((s->flags & SymbolFlags::kUsedElsewhere) ||
                (s->owner && s->owner->owner != currentClass()))
                return capturedLocal(static_cast<VariableSymbol*>(s), t, env);
            return t;
        case SymbolKinds::kMethod:
            return memberRewrite(s, t, env);
        default:
            throw CompilerFault();
    }
}

TreeNode* transSelect(SelectNode* t, FlattenEnv* env) {
    Symbol* s = t->sym;
    if (isClassSymbol(s) && isNestedClass(s)) return F()->makeQualifiedName(s->fullName());
    // Must be read before the qualifier is translated, since translation may put a new node
    // without this type information in its place.
    ClassSymbol* qualifierClass = classOfTree(t->selected);
    t->selected = transExpr(t->selected, env);
    if (s && (s->kind == SymbolKinds::kVariable || s->kind == SymbolKinds::kMethod) &&
        isClassSymbol(s->owner)) {
        ClassSymbol* host = accessHost(s, qualifierClass);
        // For a protected member the written qualifier decides which object is used. An access
        // method in another class could not serve it, so the selection is then left direct.
        if (host && !(s->flags & SymbolFlags::kPrivate) && host != qualifierClass) host = nullptr;
        if (host) {
            // The selection node is kept and renamed, so its translated qualifier becomes the
            // target of the access call.
            t->name = accessNameFor(s, host, t, env);
            if (s->kind == SymbolKinds::kVariable) return F()->makeCall(t, {});
        }
    }
    return t;
}

// The environment is saved with the tree, because completion happens after the walk, when the
// surrounding classes and constructors can no longer be told from the current state.
void recordPending(TreeNode* t, FlattenEnv* env) {
    Flat::pendingCalls.push_back(t);
    Flat::pendingEnvs.push_back(env);
}

TreeNode* transCall(MethodCallNode* t, FlattenEnv* env) {
    // o.super(...): the outer instance is checked for null (one that checking supplied is a
    // this node).
    bool checked = false;
    if (t->method->tag == kThis || t->method->tag == kSuper) {
        auto* ts = static_cast<ThisSuperNode*>(t->method);
        if (ts->qualifier) {
            // The outer instance becomes the first ordinary argument and is translated with the
            // others below. Clearing the qualifier keeps it from being treated as an outer
            // instance again.
            t->args.insert(t->args.begin(), ts->qualifier);
            checked = ts->qualifier->tag != kThis;
            ts->qualifier = nullptr;
        }
        if (ts->constructor && isLocalClass(ts->constructor->owner)) recordPending(t, env);
        noteConstructorUse(ts->constructor);
    }
    t->method = transExpr(t->method, env);
    transExprs(t->args, env);
    // Taken after translation, which may have replaced the node. The outer instance is still in
    // front at this point, as captured values are not put ahead of it until completePending.
    if (checked) t->checkedOuter = t->args.front();
    return t;
}

TreeNode* transNewInstance(NewInstanceNode* t, FlattenEnv* env) {
    bool checked = false;
    if (t->outer) {
        // Checking already put an anonymous class's outer instance in front of its arguments
        // (its constructor hands it on to the superclass constructor, o.super(...), which
        // checks it).
        if (!t->classBody) {
            t->args.insert(t->args.begin(), t->outer);
            checked = t->outer->tag != kThis;
        }
        t->outer = nullptr;
    }
    // Found before the class name is replaced or the class body is removed, because without a
    // constructor it depends on the creation's own tree.
    Symbol* constructed = t->constructor ? t->constructor->owner : classOfTree(t);
    noteConstructorUse(t->constructor);
    if (t->classBody) {
        ClassDeclNode* body = t->classBody;
        auto* anonymous = static_cast<ClassSymbol*>(body->sym);
        // An anonymous class made in an instance context gets a this0 constructor parameter:
        // the creation passes the enclosing instance, in front of the superclass's arguments.
        if (anonymous->isInnerInstanceClass())
            t->args.insert(t->args.begin(), outerPath(outerClassOf(anonymous)));
        // The creation turns into an ordinary one by name. The class body is flattened in the
        // environment of the creation, so its captures are seen from there, and is then moved to
        // the unit's lifted classes. Detaching it keeps it from appearing in two places.
        t->clazz = F()->makeQualifiedName(body->sym->fullName());
        Flat::flattenClass(body, env);
        Flat::liftedClasses.push_back(body);
        t->classBody = nullptr;
    } else {
        t->clazz = transExpr(t->clazz, env);
    }
    // The captured list may still grow, so the captured values are added to the arguments later.
    if (isLocalClass(constructed)) recordPending(t, env);
    transExprs(t->args, env);
    if (checked) t->checkedOuter = t->args.front();
    return t;
}

TreeNode* transAssignment(TreeNode* t, FlattenEnv* env) {
    // A copy, so that the assignment is known just while its target is translated. classTree is
    // cleared because the copy is not a class boundary of its own; the copied inConstructor flag
    // stays valid.
    auto* remembering = new FlattenEnv(*env);
    remembering->outer = env;
    remembering->classTree = nullptr;
    remembering->assignment = t;
    if (t->tag >= kAssign && t->tag <= kLastAssignOp) {
        auto* a = static_cast<AssignNode*>(t);
        TreeNode* left = transExpr(a->lhs, remembering);
        // A call where there was none before means that the variable was replaced by its access
        // method. The method performs the assignment itself, so the call takes the place of the
        // whole assignment, with the value as its argument.
        if (left->tag == kCall && a->lhs->tag != kCall) {
            auto* call = static_cast<MethodCallNode*>(left);
            // The value is translated in the plain environment, so a field read there is not
            // mistaken for the assignment's target.
            TreeNode* value = transExpr(a->rhs, env);
            // x = 5 with a byte x: the access method's parameter is a byte, and a call does
            // not narrow constants as the assignment did.
            Type* target = a->lhs->type;
            // Compound assignments are left out, as their access methods are generated with a
            // parameter type that accepts the value.
            if (t->tag == kAssign && target && a->rhs->type &&
                target->tag >= TypeTags::kByte && target->tag <= TypeTags::kDouble &&
                a->rhs->type->tag != target->tag)
                value = new TypeTestNode(value->position, kCast, value,
                                         F()->makeTypeTree(parameterType(target)));
            call->args = {value};
            return call;
        }
        a->lhs = left;
        a->rhs = transExpr(a->rhs, env);
        return a;
    }
    auto* u = static_cast<UnaryOpNode*>(t);
    TreeNode* operand = transExpr(u->operand, remembering);
    // The access method does the increment or decrement and returns its result, so no unary node
    // must remain around the call.
    if (operand->tag == kCall && u->operand->tag != kCall) return operand;
    u->operand = operand;
    return u;
}

// The caller must store the result, because a node may be replaced and not just changed in place.
// A null tree is passed through, which lets optional parts be translated without a test. The
// factory position is set for the time of the visit so that new trees take the position of the one
// they replace.
TreeNode* transExpr(TreeNode* t, FlattenEnv* env) {
    if (!t) return t;
    const int tag = t->tag;
    const int saved = F()->setPos(t->position);
    TreeNode* result = t;
    switch (tag) {
        case kIdent:
            result = transIdent(static_cast<IdentifierNode*>(t), env);
            break;
        case kSelect:
            result = transSelect(static_cast<SelectNode*>(t), env);
            break;
        case kThis:
        case kSuper: {
            auto* ts = static_cast<ThisSuperNode*>(t);
            // A plain this or super already means the current object and stays; C.this becomes a
            // path.
            if (tag == kThis && ts->qualifier) result = qualifiedThisPath(classOfTree(ts->qualifier));
            break;
        }
        case kCall:
            result = transCall(static_cast<MethodCallNode*>(t), env);
            break;
        case kNewInstance:
            result = transNewInstance(static_cast<NewInstanceNode*>(t), env);
            break;
        case kConditional: {
            auto* c = static_cast<IfNode*>(t);
            c->cond = transExpr(c->cond, env);
            c->thenPart = transExpr(c->thenPart, env);
            c->elsePart = transExpr(c->elsePart, env);
            break;
        }
        case kArrayInit: {
            auto* a = static_cast<ArrayInitNode*>(t);
            transExprs(a->elems, env);
            a->arrayType = transExpr(a->arrayType, env);
            break;
        }
        case kNewArray: {
            auto* a = static_cast<NewArrayNode*>(t);
            a->elemType = transExpr(a->elemType, env);
            transExprs(a->dims, env);
            break;
        }
        case kInstanceOf:
        case kCast: {
            auto* c = static_cast<TypeTestNode*>(t);
            c->expr = transExpr(c->expr, env);
            c->clazz = transExpr(c->clazz, env);
            break;
        }
        case kIndex: {
            auto* a = static_cast<ArrayIndexNode*>(t);
            a->indexed = transExpr(a->indexed, env);
            a->index = transExpr(a->index, env);
            break;
        }
        case kArrayType: {
            auto* a = static_cast<ArrayTypeNode*>(t);
            a->elemType = transExpr(a->elemType, env);
            break;
        }
        default:
            // Operators are recognised by ranges of tags, so the order of the tag constants
            // matters. Literals contain nothing to translate; any other tag left over is an
            // expression this pass cannot handle.
            if (tag >= kOr && tag <= kMod) {
                auto* b = static_cast<BinaryOpNode*>(t);
                b->lhs = transExpr(b->lhs, env);
                b->rhs = transExpr(b->rhs, env);
            } else if ((tag >= kAssign && tag <= kLastAssignOp) ||
                       (tag >= kPreInc && tag <= kPostDec)) {
                result = transAssignment(t, env);
            } else if (tag >= kPos && tag <= kCompl) {
                auto* u = static_cast<UnaryOpNode*>(t);
                u->operand = transExpr(u->operand, env);
            } else if (tag < kIntLiteral || tag > kStringLiteral) {
                throw CompilerFault("transExpr " + std::to_string(tag));
            }
    }
    F()->setPos(saved);
    return result;
}

// ---- Statements.

template <typename T>
void transStats(std::vector<T*>& trees, FlattenEnv* env) {
    // A statement that translates to null disappears from the list, which is how a lifted class
    // leaves its place. The others keep their order, and each replacement must still be a T
    // because of the unchecked cast.
    std::vector<T*> out;
    out.reserve(trees.size());
    for (T* t : trees) {
        if (TreeNode* r = transStat(t, env)) out.push_back(static_cast<T*>(r));
    }
    trees = std::move(out);
}

BlockNode* transBlock(BlockNode* b, FlattenEnv* env) {
    if (b) transStats(b->stats, env);
    return b;
}

TreeNode* transMethod(MethodDeclNode* m, FlattenEnv* env) {
    ClassSymbol* c = env->enclosingClass;
    const bool ctor = m->isConstructor();
    FlattenEnv* menv = env;
    if (ctor) {
        // The constructor gets an environment of its own so that inConstructor can tell its code
        // from field initialisers and ordinary methods. Parameters and body are translated in it.
        menv = new FlattenEnv(*env);
        menv->outer = env;
        menv->classTree = nullptr;
        menv->inConstructor = true;
    }
    transStats(m->params, menv);
    m->resultType = transExpr(m->resultType, menv);
    transBlock(m->body, menv);
    transExprs(m->thrown, menv);
    // The declaration is stored under its symbol before the symbol is cleared. flattenUnit finds
    // it there if another class turns out to call this constructor.
    if (ctor && m->sym && (m->mods & SymbolFlags::kPrivate)) privateConstructors[m->sym] = m;
    m->sym = nullptr;
    if (m->tag != kMethodDecl || !ctor) return m;
    if (c->isInnerInstanceClass()) {
        ClassSymbol* outer = outerClassOf(c);
        // Each constructor of an inner instance class takes the enclosing instance first. One that
        // starts with this(...) takes it as well but does not assign the field, since the
        // constructor it calls does so.
        m->params.insert(
            m->params.begin(),
            F()->makeVarDecl(TreeFactory::this0Name, 0, F()->makeTypeTree(outer->type), nullptr));
        if (!startsWithThisCall(m))
            insertAfterFirst(m, {assignFieldFromParam(TreeFactory::this0Name)});
    }
    // Recorded with the class environment, not the constructor's: completePending looks up the
    // captured list by its enclosingClass.
    if (isLocalClass(c)) recordPending(m, env);
    // A nested class's constructors lose private at once, without waiting for a use. Those of a
    // top-level class stay private unless constructorsUsedElsewhere names them.
    if (isNestedClass(c)) m->mods &= ~SymbolFlags::kPrivate;
    return m;
}

// A null result means that the statement is to be removed. Tags not listed are taken for
// expressions.
TreeNode* transStat(TreeNode* t, FlattenEnv* env) {
    if (!t) return t;
    const int saved = F()->setPos(t->position);
    TreeNode* result = t;
    switch (t->tag) {
        case kVarDecl: {
            auto* v = static_cast<VarDeclNode*>(t);
            v->varType = transExpr(v->varType, env);
            v->init = transExpr(v->init, env);
            v->sym = nullptr;
            break;
        }
        case kBlock:
            transBlock(static_cast<BlockNode*>(t), env);
            break;
        case kIf: {
            auto* s = static_cast<IfNode*>(t);
            s->cond = transExpr(s->cond, env);
            s->thenPart = transStat(s->thenPart, env);
            s->elsePart = transStat(s->elsePart, env);
            break;
        }
        case kWhile: {
            auto* s = static_cast<WhileNode*>(t);
            s->cond = transExpr(s->cond, env);
            s->body = transStat(s->body, env);
            break;
        }
        case kDoWhile: {
            auto* s = static_cast<DoWhileNode*>(t);
            s->body = transStat(s->body, env);
            s->cond = transExpr(s->cond, env);
            break;
        }
        case kFor: {
            auto* s = static_cast<ForNode*>(t);
            transStats(s->init, env);
            s->cond = transExpr(s->cond, env);
            transStats(s->step, env);
            s->body = transStat(s->body, env);
            break;
        }
        case kLabelled: {
            auto* s = static_cast<LabelNode*>(t);
            s->body = transStat(s->body, env);
            break;
        }
        case kSwitch: {
            auto* s = static_cast<SwitchNode*>(t);
            s->selector = transExpr(s->selector, env);
            for (CaseLabelNode* c : s->cases) {
                c->label = transExpr(c->label, env);
                transStats(c->stats, env);
            }
            break;
        }
        case kTry: {
            auto* s = static_cast<TryNode*>(t);
            s->body = transStat(s->body, env);
            for (MethodDeclNode* c : s->catchers) {
                // A catch clause is a method node too, but it is handled here and not by
                // transMethod, so it gets neither constructor treatment nor extra parameters.
                transStats(c->params, env);
                transBlock(c->body, env);
                c->sym = nullptr;
            }
            s->finalizer = transStat(s->finalizer, env);
            break;
        }
        case kSynchronized: {
            auto* s = static_cast<SynchronizedNode*>(t);
            s->lock = transExpr(s->lock, env);
            s->body = transStat(s->body, env);
            break;
        }
        case kReturn: {
            auto* s = static_cast<ReturnNode*>(t);
            s->expr = transExpr(s->expr, env);
            break;
        }
        case kThrow: {
            auto* s = static_cast<ThrowNode*>(t);
            s->expr = transExpr(s->expr, env);
            break;
        }
        case kExprStatement: {
            auto* s = static_cast<ExprStatementNode*>(t);
            s->expr = transExpr(s->expr, env);
            break;
        }
        case kBreak:
        case kContinue:
            break;
        case kClassDecl: {
            auto* c = static_cast<ClassDeclNode*>(t);
            // Member classes also arrive here, since flattenClass translates a class body as
            // statements. Flattening comes before the push, so classes nested deeper precede the
            // class that contained them in the lifted list.
            Flat::flattenClass(c, env);
            Flat::liftedClasses.push_back(c);
            result = nullptr;
            break;
        }
        case kMethodDecl:
            result = transMethod(static_cast<MethodDeclNode*>(t), env);
            break;
        default:
            result = transExpr(t, env);
    }
    F()->setPos(saved);
    return result;
}

// ---- Completion of local classes.

// The values of the class's captured variables as seen from the environment, in the order they
// were first captured.
std::vector<TreeNode*> capturedValues(ClassSymbol* c, FlattenEnv* env) {
    // The result depends on the current class and the environment: a local of the same method
    // comes back as a plain name, while inside a class that captured it the value is its val$
    // parameter or field. A class without captures, or a null class, gives an empty list.
    std::vector<TreeNode*> values;
    auto found = Flat::capturedVars.find(c);
    if (found == Flat::capturedVars.end()) return values;
    // Copied because capturedLocal may change the captured lists while the values are being built.
    const std::vector<VariableSymbol*> vars = found->second;
    for (VariableSymbol* v : vars) {
        auto* use = static_cast<IdentifierNode*>(F()->makeIdent(v->name));
        use->sym = v;
        values.push_back(capturedLocal(v, use, env));
    }
    return values;
}

// A creation of a local class, or a this(...)/super(...) call of one of its constructors,
// passes that class's captured values: the class the creation or call is in captures them too
// (unless they are its method's own locals). Repeated until no list grows.
void passCapturesOn() {
    // Example: L uses x, M creates L, and N creates M. Visiting M's creation of L adds x to M's
    // list, and visiting N's creation of M adds it to N's. If N's creation is visited first, that
    // takes a second round. Lists grow without duplicates from a finite set of variables, so the
    // loop ends.
    passingOn = true;
    for (bool grew = true; grew;) {
        size_t before = 0;
        for (const auto& [c, vars] : Flat::capturedVars) before += vars.size();
        for (size_t i = 0; i < Flat::pendingCalls.size(); ++i) {
            TreeNode* t = Flat::pendingCalls[i];
            FlattenEnv* env = Flat::pendingEnvs[i];
            Symbol* ctor = nullptr;
            if (t->tag == kNewInstance) {
                ctor = static_cast<NewInstanceNode*>(t)->constructor;
            } else if (t->tag == kCall) {
                TreeNode* method = static_cast<MethodCallNode*>(t)->method;
                if (method->tag == kThis || method->tag == kSuper)
                    ctor = static_cast<ThisSuperNode*>(method)->constructor;
            }
            if (!ctor) continue;
            FlattenEnv* cenv = classEnv(env);
            ClassSymbol* previous = F()->setCurrentClass(cenv ? cenv->enclosingClass : nullptr);
            // Called for its side effect on the captured lists; the values themselves are built
            // again in completePending, once the lists are final.
            capturedValues(static_cast<ClassSymbol*>(ctor->owner), env);
            F()->setCurrentClass(previous);
        }
        size_t after = 0;
        for (const auto& [c, vars] : Flat::capturedVars) after += vars.size();
        grew = after != before;
    }
    passingOn = false;
}

// Each local class's "val$" fields, in front of its body (before "this0").
void addCapturedFields() {
    // Runs after the captured lists are final and before addAccessMethods clears the tree's
    // symbol, which is needed here as the key.
    for (ClassDeclNode* tree : localClassTrees) {
        auto* c = static_cast<ClassSymbol*>(tree->sym);
        std::vector<TreeNode*> fields;
        for (VariableSymbol* v : Flat::capturedVars[c]) {
            const int saved = F()->setPos(tree->position);
            fields.push_back(F()->makeVarDecl(valName(v),
                                              SymbolFlags::kSynthetic | SymbolFlags::kFinal,
                                              F()->makeTypeTree(v->type), nullptr));
            F()->setPos(saved);
        }
        auto& stats = tree->body->stats;
        stats.insert(stats.begin(), fields.begin(), fields.end());
    }
}

void completePending(TreeNode* t, FlattenEnv* env) {
    FlattenEnv* cenv = classEnv(env);
    ClassSymbol* previous = F()->setCurrentClass(cenv ? cenv->enclosingClass : nullptr);
    const int saved = F()->setPos(t->position);
    if (t->tag == kNewInstance) {
        auto* n = static_cast<NewInstanceNode*>(t);
        auto* c = static_cast<ClassSymbol*>(n->constructor ? n->constructor->owner : nullptr);
        // The values go ahead of everything already in the list. For a local class with this0 and
        // a captured x, new L(1) ends up passing x, the enclosing instance, then 1, matching the
        // constructor's parameters val$x, this0 and the declared one.
        std::vector<TreeNode*> values = capturedValues(c, env);
        n->args.insert(n->args.begin(), values.begin(), values.end());
    } else if (t->tag == kCall) {
        auto* call = static_cast<MethodCallNode*>(t);
        Symbol* ctor = nullptr;
        // The method part may have been replaced; the constructor is kept in the this/super node.
        if (call->method->tag == kThis || call->method->tag == kSuper)
            ctor = static_cast<ThisSuperNode*>(call->method)->constructor;
        // In a this(...) call the class calls its own constructor: the environment is then a
        // constructor's, so the values are its val$ parameters, which are handed on before any
        // field is set.
        if (ctor) {
            std::vector<TreeNode*> values =
                capturedValues(static_cast<ClassSymbol*>(ctor->owner), env);
            call->args.insert(call->args.begin(), values.begin(), values.end());
        }
    } else if (t->tag == kMethodDecl) {
        auto* m = static_cast<MethodDeclNode*>(t);
        auto found = Flat::capturedVars.find(env->enclosingClass);
        if (found != Flat::capturedVars.end() && !found->second.empty()) {
            std::vector<VarDeclNode*> params;
            std::vector<TreeNode*> assigns;
            for (VariableSymbol* v : found->second) {
                params.push_back(
                    F()->makeVarDecl(valName(v), 0, F()->makeTypeTree(v->type), nullptr));
                assigns.push_back(assignFieldFromParam(valName(v)));
            }
            m->params.insert(m->params.begin(), params.begin(), params.end());
            // With this(...) in front, the called constructor receives the same values and assigns
            // the fields; just the parameters are added here.
            if (!startsWithThisCall(m)) insertAfterFirst(m, assigns);
        }
    }
    F()->setPos(saved);
    F()->setCurrentClass(previous);
}

// ---- Access methods.

MethodDeclNode* makeFieldAccessMethod(Symbol* m, int number, int code, Type* operand);

// The method keeps the member's static flag, so static members can be reached without an instance.
// It is placed in a class that may use the member directly, which is why its body can use the
// plain name.
MethodDeclNode* makeAccessMethod(Symbol* m, int number, int code) {
    const int flags =
        (m->flags & SymbolFlags::kStatic) | SymbolFlags::kSynthetic | SymbolFlags::kFinal;
    Name* name = Flat::accessName(number, code);
    if (m->kind == SymbolKinds::kMethod) {
        const std::vector<Type*>& argTypes = *m->type->argTypes();
        std::vector<VarDeclNode*> params = F()->makeParams(argTypes);
        std::vector<TreeNode*> args;
        for (VarDeclNode* p : params) args.push_back(F()->makeIdent(p->name));
        Type* result = m->type->resultType();
        TreeNode* body =
            F()->makeResultStatement(F()->makeCall(F()->makeIdent(m->name), args), result);
        return F()->makeMethodDecl(name, flags, F()->makeTypeTree(result), params,
                                   F()->makeTypeTreesOfList(m->type->thrownTypes()), {body});
    }
    Type* t = m->type;
    return makeFieldAccessMethod(m, number, code, t);
}

MethodDeclNode* makeFieldAccessMethod(Symbol* m, int number, int code, Type* operand) {
    const int flags =
        (m->flags & SymbolFlags::kStatic) | SymbolFlags::kSynthetic | SymbolFlags::kFinal;
    Name* name = Flat::accessName(number, code);
    Type* t = m->type;
    std::vector<VarDeclNode*> params;
    TreeNode* value = F()->makeIdent(m->name);
    // The body returns the value of the whole expression, so the call can stand where the original
    // did. For an int field n, a postfix increment gives return n++, and a plain assignment gives
    // return n = p, with p the single parameter. A read has neither operator nor parameter.
    if (code >= kPreInc && code <= kPostDec) {
        value = F()->makeUnary(code, value);
    } else if (code >= kAssign && code <= kLastAssignOp) {
        params.push_back(
            F()->makeVarDecl(TreeFactory::paramName(0), 0, F()->makeTypeTree(operand), nullptr));
        TreeNode* param = F()->makeIdent(TreeFactory::paramName(0));
        value =
            code == kAssign ? F()->makeAssign(value, param) : F()->makeAssignOp(code, value, param);
    }
    return F()->makeMethodDecl(name, flags, F()->makeTypeTree(t), params, {},
                               {F()->makeReturn(value)});
}

void addAccessMethods(ClassDeclNode* tree) {
    auto* c = static_cast<ClassSymbol*>(tree->sym);
    if (!c) return;
    ClassSymbol* previous = F()->setCurrentClass(c);
    const int saved = F()->setPos(tree->position);
    std::vector<TreeNode*> methods;
    for (Symbol* m : Flat::accessedMembers) {
        // A private member's methods go into its owner, a protected one's into the host recorded
        // at first use. A member that fits neither belongs to another class of the unit.
        const bool own = (m->flags & SymbolFlags::kUsedElsewhere) &&
                         (m->flags & SymbolFlags::kPrivate) && m->owner == c;
        auto host = Flat::protectedHosts.find(m);
        if (!own && (host == Flat::protectedHosts.end() || host->second != c)) continue;
        const int number = Flat::accessNumbers[m];
        if (m->kind == SymbolKinds::kMethod) {
            methods.push_back(makeAccessMethod(m, number, kPos));
        } else {
            for (int code : Flat::accessCodes[m]) {
                if (!isCompoundCode(code)) {
                    methods.push_back(makeAccessMethod(m, number, code));
                    continue;
                }
                // One method per recorded parameter type. They share a name and differ in
                // signature, so the argument's type selects the right one.
                for (const auto& [c, operand] : Flat::compoundOperands[m])
                    if (c == code) methods.push_back(makeFieldAccessMethod(m, number, code, operand));
            }
        }
    }
    tree->body->stats.insert(tree->body->stats.end(), methods.begin(), methods.end());
    // Cleared last, because the earlier passes and the start of this function find the class
    // through it.
    tree->sym = nullptr;
    F()->setPos(saved);
    F()->setCurrentClass(previous);
}

}  // namespace

Name* InnerClassFlattener::accessName(int number, int code) {
    // The code fills exactly two digits, which keeps number and code apart: number 3 with code 7
    // gives access$307, number 30 with code 7 gives access$3007. This holds for codes up to 99.
    std::string text = "access$" + std::to_string(number);
    text.push_back(static_cast<char>('0' + code / 10 % 10));
    text.push_back(static_cast<char>('0' + code % 10));
    return Name::internByteArray(std::string_view(text));
}

// The passes depend on their order. The walk collects captures, pending calls and member uses;
// captures are then passed on until stable; constructors and calls are completed, and fields are
// added from the finished lists. Access methods come last, when all uses are known.
void InnerClassFlattener::flattenUnit(CompilationUnitNode* unit) {
    accessNumbers.clear();
    accessCodes.clear();
    compoundOperands.clear();
    capturedVars.clear();
    accessCounter = 0;
    liftedClasses.clear();
    pendingCalls.clear();
    pendingEnvs.clear();
    protectedHosts.clear();
    accessedMembers.clear();
    privateConstructors.clear();
    constructorsUsedElsewhere.clear();
    localClassTrees.clear();

    TreeFactory* factory = TreeFactory::shared();
    CompilationUnitNode* previousUnit = factory->unit;
    factory->unit = unit;
    auto* env = new FlattenEnv();
    std::vector<TreeNode*> defs;
    for (TreeNode* t : unit->defs) {
        if (TreeNode* r = transClass(t, env)) defs.push_back(r);
    }
    // Lifted classes join the unit's definitions before the access methods are added, because the
    // loop at the end must visit them too.
    defs.insert(defs.end(), liftedClasses.begin(), liftedClasses.end());
    unit->defs = defs;

    passCapturesOn();
    for (size_t i = 0; i < pendingCalls.size(); ++i)
        completePending(pendingCalls[i], pendingEnvs[i]);
    addCapturedFields();
    localClassTrees.clear();

    // This waits until the walk is over, since a use may be met before the constructor's
    // declaration has been visited.
    for (Symbol* ctor : constructorsUsedElsewhere) {
        auto found = privateConstructors.find(ctor);
        if (found != privateConstructors.end()) found->second->mods &= ~SymbolFlags::kPrivate;
    }
    privateConstructors.clear();
    constructorsUsedElsewhere.clear();

    for (TreeNode* t : unit->defs) {
        if (t->tag == kClassDecl) addAccessMethods(static_cast<ClassDeclNode*>(t));
    }
    factory->unit = previousUnit;
}

TreeNode* InnerClassFlattener::transClass(TreeNode* tree, FlattenEnv* env) {
    const int saved = F()->setPos(tree->position);
    TreeNode* result = tree;
    switch (tree->tag) {
        case kClassDecl:
            flattenClass(static_cast<ClassDeclNode*>(tree), env);
            break;
        case kPackage:
            break;
        case kImport: {
            TreeNode* q = static_cast<ImportNode*>(tree)->qualid;
            // An import whose qualifier is a class is dropped: names of nested classes have been
            // written out in full, so it is no longer needed. Imports from packages stay.
            if (q && q->tag == kSelect && classOfTree(static_cast<SelectNode*>(q)->selected) &&
                classOfTree(static_cast<SelectNode*>(q)->selected)->kind == SymbolKinds::kClass)
                result = nullptr;
            break;
        }
        default:
            throw CompilerFault("transClass " + std::to_string(tree->tag));
    }
    F()->setPos(saved);
    return result;
}

void InnerClassFlattener::flattenClass(ClassDeclNode* tree, FlattenEnv* env) {
    auto* c = static_cast<ClassSymbol*>(tree->sym);
    ClassSymbol* previous = F()->setCurrentClass(c);
    const int saved = F()->setPos(tree->position);
    if (CompilerContext::instance().options.verbose)
        Diagnostics::println("[flattening class " + c->name->str() + "]");
    // Creates an empty list, so that a local class is present in the map even if it captures
    // nothing.
    if (isLocalClass(c)) capturedVars[c];

    auto* cenv = new FlattenEnv();
    cenv->outer = env;
    cenv->enclosingClass = c;
    cenv->classTree = tree;
    // The body comes before this0 is added, so the synthetic field is not itself translated.
    // Nested classes are flattened and removed from the body during this step.
    transStats(tree->body->stats, cenv);

    // A local class's "val$" fields come once its captured list is complete (flattenUnit).
    std::vector<TreeNode*> synthetic;
    if (isLocalClass(c)) localClassTrees.push_back(tree);
    if (c->isInnerInstanceClass()) {
        synthetic.push_back(F()->makeVarDecl(TreeFactory::this0Name,
                                             SymbolFlags::kSynthetic | SymbolFlags::kFinal,
                                             F()->makeTypeTree(outerClassOf(c)->type), nullptr));
    }
    auto& stats = tree->body->stats;
    stats.insert(stats.begin(), synthetic.begin(), synthetic.end());

    tree->name = c->name;
    // 0x611 keeps public, final, interface and abstract, the flags a class standing on its own may
    // have. Protected becomes public so that subclasses in other packages still reach it; private
    // and static are dropped, leaving a private class with package access.
    tree->mods = (c->flags & 0x611) | SymbolFlags::kSynthetic |
                 ((c->flags & SymbolFlags::kProtected) ? SymbolFlags::kPublic : 0);
    // Translated while this class is still current and its environment is in use, so nested
    // superclass and interface names also get their full form.
    tree->extending = transExpr(tree->extending, cenv);
    transExprs(tree->implementing, cenv);
    F()->setPos(saved);
    F()->setCurrentClass(previous);
}

}  // namespace kavo
