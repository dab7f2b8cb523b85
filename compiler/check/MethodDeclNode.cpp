// MethodDeclNode: complete, attribution and generation of methods, constructors and catch
// clauses, with the override checks.
#include "MethodDeclNode.h"

#include <string>

#include "AssignNode.h"
#include "BlockNode.h"
#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CodeBuffer.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerEnvironment.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "ExprStatementNode.h"
#include "GenOperand.h"
#include "IdentifierNode.h"
#include "LocalOperand.h"
#include "MessageCatalog.h"
#include "MethodCallNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "Scope.h"
#include "SelectNode.h"
#include "ThisSuperNode.h"
#include "TryNode.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "TypeList.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"

namespace kavo {

namespace {

// Takes a method, constructor or catch clause through three steps that must run in order.
// Completing builds its symbol, type and parameter scope; attribution checks overriding and types
// the body, recording which constructor a constructor calls; generation emits the code. That
// recorded constructor decides later whether field initializers belong in this body and how blank
// finals are tracked. The parameter scope is unlinked after completing and linked again only while
// the body is attributed.
BlockNode* asBlock(TreeNode* body) {
    if (body == nullptr) return nullptr;
    if (body->tag == TreeTags::kBlock) return static_cast<BlockNode*>(body);
    return new BlockNode(body->position, body->position, {body});
}

Type* voidType() {
    return TypeEnvironment::typeByTag[TypeTags::kVoid];
}

// The explicit constructor call (this(...) or super(...)) a statement consists of, or none.
MethodCallNode* constructorCall(TreeNode* statement) {
    // Requires the call to be the whole statement; this(...) or super(...) nested in a larger
    // expression is not recognised.
    if (!statement || statement->tag != TreeTags::kExprStatement) return nullptr;
    TreeNode* e = static_cast<ExprStatementNode*>(statement)->expr;
    if (!e || e->tag != TreeTags::kCall) return nullptr;
    auto* call = static_cast<MethodCallNode*>(e);
    if (!call->method) return nullptr;
    const int t = call->method->tag;
    return t == TreeTags::kThis || t == TreeTags::kSuper ? call : nullptr;
}

// An assignment of the outer instance or of a captured value to a synthetic field, as the
// flattening of nested classes puts it at the start of a constructor.
bool assignsSyntheticField(TreeNode* statement) {
    if (!statement || statement->tag != TreeTags::kExprStatement) return false;
    TreeNode* e = static_cast<ExprStatementNode*>(statement)->expr;
    if (!e || e->tag != TreeTags::kAssign) return false;
    TreeNode* lhs = static_cast<AssignNode*>(e)->lhs;
    Name* n = nullptr;
    if (lhs->tag == TreeTags::kSelect) {
        auto* sel = static_cast<SelectNode*>(lhs);
        // Only a field of this counts; the same name selected on another object is an ordinary
        // assignment.
        if (!sel->selected || sel->selected->tag != TreeTags::kThis) return false;
        n = sel->name;
    } else if (lhs->tag == TreeTags::kIdent) {
        n = static_cast<IdentifierNode*>(lhs)->name;
    } else {
        return false;
    }
    const std::string text = n->str();
    // The name must be exactly "this0", but "val$" is a prefix: "val$count" matches.
    return text == "this0" || text.rfind("val$", 0) == 0;
}

const char16_t* accessWord(int flags) {
    // Package access has no flag bit, so it needs a word of its own.
    if ((flags & 7) == 0) return u"package";
    return Symbol::modName(Symbol::firstFlagBit(flags & 7));
}


}  // namespace

MethodDeclNode::MethodDeclNode(int position, int tag, int mods, Name* name,
                               std::vector<VarDeclNode*> params, TreeNode* resultType,
                               std::vector<TreeNode*> thrown, TreeNode* body)
    : DeclNode(position, tag, mods, name),
      resultType(resultType),
      params(std::move(params)),
      thrown(std::move(thrown)),
      body(asBlock(body)) {}

bool MethodDeclNode::isConstructor() const {
    return name == CompilerUtil::initName;
}

// True for the static initializer and for constructors that call a superclass constructor. One
// that calls this(...) leaves the initializers to the constructor it calls, or they would run
// twice. Before attribution calledCtor is unset, so a constructor answers false.
bool MethodDeclNode::runsInitializers() const {
    if (name == CompilerUtil::clinitName) return true;
    return isConstructor() && calledCtor && sym && calledCtor->owner != sym->owner;
}

// ---- complete ----

void MethodDeclNode::complete(CheckContext* outerEnv) {
    // A declaration that failed to parse gets the shared error symbol and no environment.
    if (tag == TreeTags::kError) {
        sym = CompilerEnvironment::errorSymbol;
        return;
    }
    const int flags = NameResolver::checkModifiers(position, mods, outerEnv, 0x401,
                                                   isConstructor() ? 0x7 : 0x53F);
    auto* m = new MethodSymbol(flags, name, nullptr, nullptr);
    m->position = position;
    sym = m;
    env = CheckContext::makeDerived(outerEnv, this);
    env->decl = this;
    // Static context is inherited: a declaration inside a static one is static even without the
    // modifier.
    env->isStatic = outerEnv->isStatic || (flags & SymbolFlags::kStatic) != 0;
    if (tag == TreeTags::kCatch) {
        attrCatchParam(outerEnv, m);
    } else {
        attrSignature(outerEnv, m);
    }
}

void MethodDeclNode::attrSignature(CheckContext* classEnv, MethodSymbol* m) {
    ClassDeclNode* cd = classEnv->classDecl;
    auto* c = static_cast<ClassSymbol*>(cd->sym);
    m->owner = c;
    Scope* signature = cd->completing;
    // The scope belongs to the class and serves its methods in turn, so the owner is set before
    // the parameters' scope is nested in it.
    signature->owner = m;
    env->scope = signature->nest();
    env->method = this;

    std::vector<Type*> args;
    for (VarDeclNode* p : params) {
        Type* t = p->attr(env, 20, TypeEnvironment::anythingType);
        (void)t;
        // A parameter without a symbol is left out of the method type, which then has fewer
        // arguments than the declaration has parameters.
        if (p->sym) {
            p->sym->flags |= 0x200000;
            args.push_back(p->sym->type);
        }
    }
    // The parameters must not stay visible to the members completed next; attr links the scope
    // again for the body.
    env->scope->unlink();

    Type* result;
    if (isConstructor()) {
        result = voidType();
        // A constructor of an inner class takes the outer instance as a hidden first argument:
        // Inner(int) in Outer has the argument types (Outer, int). Code that pairs params with
        // argument types must allow for this shift.
        if (c->isInnerInstanceClass() && classEnv->outerClassEnv &&
            classEnv->outerClassEnv->classDecl)
            args.insert(args.begin(), classEnv->outerClassEnv->classDecl->sym->type);
    } else if (resultType) {
        result = resultType->attr(env, SymbolKinds::kClass, TypeEnvironment::anythingType);
    } else {
        result = TypeEnvironment::anythingType;
    }

    TypeList* thrownList = nullptr;
    for (TreeNode* t : thrown) {
        Type* tt = t->attr(env, SymbolKinds::kClass, TypeEnvironment::anythingType);
        thrownList = TypeList::insert(thrownList, tt);
    }
    for (Type* a : args) CompilerUtil::check(a != nullptr);
    m->type = MethodType::of(args, result, thrownList);
    // Calls in the body check their exceptions against this list, so it has to be set before the
    // body is attributed.
    env->thrown = thrownList;

    if (name) {
        // A duplicate is not entered among the members, and its declaration switches to the error
        // symbol, so the first definition stays the one lookups find.
        if (NameResolver::checkDuplicate(position, m, c->members)) {
            c->members->enter(m);
        } else {
            sym = CompilerEnvironment::errorSymbol;
        }
    }
}

void MethodDeclNode::attrCatchParam(CheckContext* outerEnv, MethodSymbol* m) {
    // A catch clause is stored as a method with exactly one parameter.
    CompilerUtil::check(params.size() == 1);
    // The parameter belongs to the method around the clause, whose frame it shares.
    m->owner = outerEnv->scope ? outerEnv->scope->owner : nullptr;
    env->scope = outerEnv->scope->nest();
    VarDeclNode* p = params[0];
    Type* throwable = CompilerContext::instance().throwableType;
    p->attr(env, 20, throwable);
    // A parameter that got no symbol is treated as having the any type.
    Type* t = p->sym ? p->sym->type : TypeEnvironment::anyType;
    t = NameResolver::checkType(p->position, t, throwable);
    m->type = MethodType::of({t}, TypeEnvironment::anythingType, nullptr);
    env->scope->unlink();
}

// ---- attribution ----

Type* MethodDeclNode::attr(CheckContext* outerEnv, int, Type* expected) {
    // A declaration that nobody completed beforehand is completed on first use.
    if (!sym) complete(outerEnv);
    // Without a usable signature the body is not attributed.
    if (!sym->type || sym->type->tag == TypeTags::kAny) {
        type = expected;
        return type;
    }
    Type* throwable = CompilerContext::instance().throwableType;
    // The thrown types were resolved while completing; only here are they checked to be throwable.
    for (TreeNode* t : thrown)
        if (t->type) NameResolver::checkType(t->position, t->type, throwable);
    // Catch clauses and declarations replaced by the error symbol take no part in overriding.
    if (tag == TreeTags::kMethodDecl && name && sym->kind == SymbolKinds::kMethod)
        checkOverrides(static_cast<ClassSymbol*>(sym->owner));
    type = expected;

    const bool inInterface = tag == TreeTags::kMethodDecl && outerEnv->isInterfaceBody();
    if (body) {
        const char16_t* what = nullptr;
        if (inInterface) {
            what = u"interface methods";
        } else if (mods & SymbolFlags::kAbstract) {
            what = u"abstract methods";
        } else if (mods & SymbolFlags::kNative) {
            what = u"native methods";
        }
        if (what) {
            Diagnostics::error(position, MessageCatalog::m465, what);
            // Dropping the body keeps it from being attributed and generated.
            body = nullptr;
        } else {
            env->scope->relink();
            attrBody(expected);
            env->scope->unlink();
        }
    } else if (!inInterface && !(mods & (SymbolFlags::kAbstract | SymbolFlags::kNative))) {
        Diagnostics::error(position, MessageCatalog::m464);
    }
    return type;
}

void MethodDeclNode::attrBody(Type* expected) {
    if (tag == TreeTags::kCatch) {
        type = body->attr(env, 20, expected);
        return;
    }
    auto* owner = static_cast<ClassSymbol*>(sym->owner);
    size_t first = 0;
    // The root class has no superclass, so its constructors get no implicit super() and calledCtor
    // stays unset.
    if (isConstructor() && !owner->isObjectClass()) {
        // A constructor without an explicit call gets super() in front: { x = 1; } becomes {
        // super(); x = 1; }. Later steps rely on statement 0 being the constructor call.
        if (body->stats.empty() || !constructorCall(body->stats[0])) {
            const int p = body->position;
            auto* callee = new ThisSuperNode(p, TreeTags::kSuper, nullptr);
            body->prepend(new ExprStatementNode(p, new MethodCallNode(p, callee, {})));
        }
        // This statement is attributed in the parameters' environment, before the body's own scope
        // exists, so it sees the parameters but no body locals.
        body->stats[0]->attr(env, 32, voidType());
        auto* callee = static_cast<ThisSuperNode*>(constructorCall(body->stats[0])->method);
        calledCtor = callee->constructor;
        // The call is already attributed; the loop below must not visit it again.
        first = 1;
    }
    Type* result = sym->type->resultType();
    body->type = result;
    // The body's locals get a scope of their own inside the parameters' scope, so that a local
    // that redeclares a parameter is reported as such (469).
    CheckContext* bodyEnv = CheckContext::makeDerivedWithScope(env, this, env->scope->nest());
    // The body's recorded context: a debugger expression at one of its lines sees its locals.
    body->env = bodyEnv;
    for (size_t i = first; i < body->stats.size(); ++i) {
        TreeNode* s = body->stats[i];
        Type* t = s->attr(bodyEnv, 20, result);
        // Each statement's type is merged into the block's; a statement without a type leaves it
        // unchanged.
        if (t) body->type = NameResolver::commonType(s->position, body->type, t);
    }
    bodyEnv->scope->unlink();
}

// ---- overriding ----

bool MethodDeclNode::hasAccessRank(int flags) {
    // Accepts no modifier, each single one, and private together with protected. Other
    // combinations have to be filtered out here, because accessRank throws on them.
    const int access = flags & 7;
    return access == 0 || access == SymbolFlags::kPublic || access == SymbolFlags::kProtected ||
           access == SymbolFlags::kPrivate ||
           access == (SymbolFlags::kPrivate | SymbolFlags::kProtected);
}

// A higher rank means narrower access, and an overriding method may not rank higher than the one
// it overrides: a package method (2) over a protected one (1) is an error, a public one (0) is
// fine.
int MethodDeclNode::accessRank(int flags) {
    switch (flags & 7) {
        case SymbolFlags::kPublic:
            return 0;
        case SymbolFlags::kProtected:
            return 1;
        case 0:
            return 2;
        case SymbolFlags::kPrivate | SymbolFlags::kProtected:
            return 3;
        case SymbolFlags::kPrivate:
            return 4;
        default:
            throw CompilerFault("protection");
    }
}

// The rules are tested in turn and the first one broken ends the check, so a pair of methods gets
// at most one error. The wording differs when the overridden method comes from an interface.
void MethodDeclNode::checkOverride(int position, Symbol* m, Symbol* o) {
    const bool implement = o->owner && (o->owner->flags & SymbolFlags::kInterface) != 0;
    const bool mStatic = (m->flags & SymbolFlags::kStatic) != 0;
    const bool oStatic = (o->flags & SymbolFlags::kStatic) != 0;
    // A final method cannot be overridden at all, and an instance method cannot replace a static
    // one. Static over static passes this test and goes on to the access, result and exception
    // checks.
    if ((o->flags & SymbolFlags::kFinal) || (oStatic && !mStatic)) {
        const int bit =
            Symbol::firstFlagBit(o->flags & (SymbolFlags::kStatic | SymbolFlags::kFinal));
        Diagnostics::error(position, MessageCatalog::m455, m, m->ownerSuffix(),
                           Symbol::modName(bit), o, o->ownerSuffix());
        return;
    }
    if (mStatic && !oStatic) {
        Diagnostics::error(position, implement ? MessageCatalog::m457 : MessageCatalog::m456, m,
                           m->ownerSuffix(), o, o->ownerSuffix());
        return;
    }
    // An illegal combination of access modifiers was reported where the method was declared
    // (or came from a broken class file): it has no rank to compare.
    if (hasAccessRank(m->flags) && hasAccessRank(o->flags) &&
        accessRank(m->flags) > accessRank(o->flags)) {
        Diagnostics::error(position, implement ? MessageCatalog::m459 : MessageCatalog::m458, m,
                           m->ownerSuffix(), o, o->ownerSuffix(), accessWord(o->flags));
        return;
    }
    Type* mr = m->type->resultType();
    Type* orr = o->type->resultType();
    // Result types are compared by identity, so even a subclass of the overridden result is
    // refused.
    if (mr != orr) {
        Diagnostics::error(position, implement ? MessageCatalog::m461 : MessageCatalog::m460, m,
                           m->ownerSuffix(), o, o->ownerSuffix(), orr);
        return;
    }
    // Each exception the new method declares must be covered by the overridden method's list; the
    // first that is not gets reported.
    if (Type* t = NameResolver::firstUnhandled(m->type->thrownTypes(), o->type->thrownTypes())) {
        Diagnostics::error(position, implement ? MessageCatalog::m463 : MessageCatalog::m462, m,
                           m->ownerSuffix(), o, o->ownerSuffix(), t);
    }
}

// Checks the same-named members of one class and then goes up through its interfaces recursively,
// so methods of indirect superinterfaces are reached too.
void MethodDeclNode::checkOverrides(ClassSymbol* c) {
    if (!c || !c->members) return;
    auto* m = static_cast<MethodSymbol*>(sym);
    // The chain of same-named entries ends at one without a scope. The comparison uses each
    // entry's origin, so an entry that stands for this method itself is skipped.
    for (Symbol* e = c->members->lookup(name); e->scope; e = e->nextSameName()) {
        Symbol* o = e->origin;
        if (o != m && o->kind == SymbolKinds::kMethod && o->type && m->overrides(o))
            checkOverride(position, m, o);
    }
    for (ClassSymbol* i : c->interfaces) checkOverrides(i);
}

// ---- initialisers ----

void MethodDeclNode::insertInitializers(const std::vector<TreeNode*>& initializers) {
    // Needs calledCtor, so it must run after attribution. A constructor that calls this(...) is
    // left alone, since the constructor it reaches receives the initializers.
    if (!isConstructor() || !body || body->stats.empty() || !calledCtor || !sym ||
        calledCtor->owner == sym->owner)
        return;
    std::vector<TreeNode*> stats;
    stats.push_back(body->stats[0]);
    size_t i = 1;
    // The synthetic fields must be set before the initializers, which may read the outer instance
    // or captured values through them. The order becomes super(...), this0 and val$ assignments,
    // initializers, then the remaining statements.
    while (i < body->stats.size() && assignsSyntheticField(body->stats[i]))
        stats.push_back(body->stats[i++]);
    stats.insert(stats.end(), initializers.begin(), initializers.end());
    stats.insert(stats.end(), body->stats.begin() + static_cast<std::ptrdiff_t>(i),
                 body->stats.end());
    // The new block takes over the old one's type and recorded context, as it is not attributed
    // again.
    auto* b = new BlockNode(body->position, body->endPos, std::move(stats));
    b->type = body->type;
    b->env = body->env;
    body = b;
}

// ---- generation ----

GenOperand* MethodDeclNode::gen(CodeGenState*) {
    if (tag == TreeTags::kCatch) {
        genCatch();
    } else if (body) {
        Options& options = CompilerContext::instance().options;
        const bool evaluating = options.evaluating;
        // With evaluation off, locals of a constructor use ordinary slots instead of going through
        // evalPort. The old setting is restored for the methods that follow.
        if (isConstructor()) options.evaluating = false;
        genBody(false);
        options.evaluating = evaluating;
    }
    return GenOperand::noneOperand();
}

void MethodDeclNode::genCatch() {
    TryNode* tryNode = nullptr;
    // The clause keeps no link to its try statement, so the nearest one is found through the
    // enclosing contexts.
    for (CheckContext* e = env; e && !tryNode; e = e->outer) {
        if (e->tree && (e->tree->tag == TreeTags::kTry || e->tree->tag == TreeTags::kSynchronized))
            tryNode = static_cast<TryNode*>(e->tree);
    }
    CompilerUtil::check(tryNode != nullptr);
    auto* param = static_cast<VariableSymbol*>(params[0]->sym);
    // The handler's range was fixed when the try body was generated, so that has to happen before
    // its catch clauses; the handler itself starts at the current pc.
    CodeGenState::addHandler(tryNode->startPc, tryNode->endPc, CodeGenState::curPc(),
                             CodeGenState::poolIndex(param->type));
    // An exception can strike anywhere in the body, so a variable the body may have assigned
    // counts as possibly assigned here. The depth of 1 is the exception reference the JVM leaves
    // on the stack.
    CodeGenState::enterReachable(1, tryNode->unassignedAtStart, tryNode->maybeAssignedAfterBody);
    param->varNumber = CodeGenState::newLocal(param->type);
    CodeGenState::registerLocal(param);
    // The store comes first because it takes the exception off the stack into the parameter.
    GenOperand::makeLocalOperand(params[0], param->varNumber)->store(param->type);
    body->genDrop(nullptr);
    CodeGenState::endScopes(param->varNumber);
}

void MethodDeclNode::genBody(bool wide) {
    auto* m = static_cast<MethodSymbol*>(sym);
    auto* c = static_cast<ClassSymbol*>(m->owner);
    CodeGenState::newMethod(m, wide);
    // The JVM passes this in slot 0 and the parameters after it, so locals must be allocated in
    // this order before any other.
    if (!(mods & SymbolFlags::kStatic)) {
        auto* self = new VariableSymbol(SymbolFlags::kFinal, CompilerUtil::thisName, c->type, m);
        self->varNumber = CodeGenState::newLocal(c->type);
        CodeGenState::registerLocal(self);
        CodeGenState::markAssigned(self->varNumber);
    }
    for (VarDeclNode* p : params) {
        auto* v = static_cast<VariableSymbol*>(p->sym);
        v->varNumber = CodeGenState::newLocal(v->type);
        CodeGenState::registerLocal(v);
        // The caller supplies the parameters, so they start out assigned.
        CodeGenState::markAssigned(v->varNumber);
    }
    blankFinals.clear();
    // A constructor that calls another constructor of its class finds the blank finals assigned
    // by that call: assigning one again is an error.
    const bool finalsAssigned = isConstructor() && calledCtor && sym && !runsInitializers();
    if (runsInitializers() || finalsAssigned) {
        // Blank finals of the class get numbers, so that the definite-assignment rules check
        // their assignments here.
        const bool isStatic = (mods & SymbolFlags::kStatic) != 0;
        for (Symbol* e = c->members->elements(); e; e = e->nextInScope) {
            if (e->kind != SymbolKinds::kVariable || !(e->flags & SymbolFlags::kFinal)) continue;
            if (e->type->isPrimitive()) continue;
            // The static initializer answers for static finals, constructors for instance finals.
            if (((e->flags & SymbolFlags::kStatic) != 0) != isStatic) continue;
            auto* v = static_cast<VariableSymbol*>(e);
            CodeGenState::numberLocal(v);
            if (finalsAssigned)
                CodeGenState::markAssigned(v->varNumber);
            else
                CodeGenState::markUnassigned(v->varNumber);
            blankFinals.push_back(v);
        }
    }
    for (TreeNode* s : body->stats) {
        s->genDrop(nullptr);
        // Operands are released after each statement, so none may be kept for use in the next.
        GenOperand::releaseAll();
    }
    CodeGenState::statPos = body->endPos;
    // Must run while the fields still have their numbers, which the next line takes away.
    checkFinalFieldsAssigned();
    // The numbers hold only for this body; -1 marks the field as untracked for the methods
    // generated next.
    for (VariableSymbol* v : blankFinals) v->varNumber = -1;
    blankFinals.clear();
    // If the end can be reached, a void method gets its implicit return (177), while any other
    // method lacks a return statement.
    if (CodeGenState::alive) {
        if (m->type->resultType()->tag == TypeTags::kVoid) {
            CodeGenState::beginStatement(body->endPos);
            CodeGenState::emitOp(177);
        } else {
            Diagnostics::error(body->endPos, MessageCatalog::m466);
            CodeGenState::markDead();
        }
    }
    // Ends the scopes of all locals, this and the parameters included.
    CodeGenState::endScopes(0);
    // The wide flag allows the repeat only once.
    if (!wide && m->code && m->code->wide) {
        // A jump did not fit 16 bits: generate the whole body again with 32-bit jumps.
        const bool silent = Diagnostics::silent;
        // The first pass has already reported this body's errors; the repeat would report them
        // again.
        Diagnostics::silent = true;
        genBody(true);
        Diagnostics::silent = silent;
    }
}

void MethodDeclNode::checkFinalFieldsAssigned() {
    for (VariableSymbol* v : blankFinals)
        if (v->varNumber >= 0) CodeGenState::checkInit(nullptr, v->varNumber);
}

// Takes the position and the unassigned set from the caller instead of the current code state. It
// works only during genBody, as blankFinals is empty at other times.
void MethodDeclNode::checkFinalFieldsAssigned(int position, const BitVector& unassigned) {
    for (VariableSymbol* v : blankFinals)
        if (v->varNumber >= 0 && unassigned.get(v->varNumber))
            Diagnostics::error(position, MessageCatalog::m553, static_cast<const Symbol*>(v));
}

}  // namespace kavo
