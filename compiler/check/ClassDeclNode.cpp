// ClassDeclNode: the enter, complete and attribution steps of class and interface declarations.
#include "ClassDeclNode.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "ArrayTypeNode.h"
#include "CheckContext.h"
#include "ClassFileManager.h"
#include "ClassNaming.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerEnvironment.h"
#include "CompilerUtil.h"
#include "DeclarationArena.h"
#include "Diagnostics.h"
#include "IdentifierNode.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "Scope.h"
#include "SelectNode.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "TypeList.h"
#include "VarDeclNode.h"

namespace kavo {

std::unordered_map<Symbol*, ClassDeclNode*> ClassDeclNode::uncompleted;
std::vector<ClassSymbol*> ClassDeclNode::linkedEarly;
int ClassDeclNode::membersCompleting = 0;

namespace {

bool isPackage(const Symbol* s) {
    return s && s->kind == SymbolKinds::kPackage;
}

Name* internText(const std::string& text) {
    return Name::internByteArray(std::string_view(text));
}

bool sameArgs(Symbol* a, Symbol* b) {
    const std::vector<Type*>* x = a->type ? a->type->argTypes() : nullptr;
    const std::vector<Type*>* y = b->type ? b->type->argTypes() : nullptr;
    return x && y && *x == *y;
}

// The first method of c's member scope chain with m's name and argument types, or none.
Symbol* findSameSignature(ClassSymbol* c, Symbol* m, bool concreteOnly, Symbol* stopAt) {
    for (Symbol* e = c->members->lookup(m->name); e->scope; e = e->nextSameName()) {
        Symbol* x = e->origin;
        if (x == stopAt) return nullptr;
        if (x->kind != SymbolKinds::kMethod || !sameArgs(x, m)) continue;
        if (concreteOnly && (x->flags & SymbolFlags::kAbstract)) continue;
        return x;
    }
    return nullptr;
}

// Sets the diagnostics' current source for the life of the guard.
class SourceGuard {
  public:
    explicit SourceGuard(const StoreRef& source) : saved_(Diagnostics::setCurrentSource(source)) {}
    ~SourceGuard() { Diagnostics::setCurrentSource(saved_); }
    SourceGuard(const SourceGuard&) = delete;
    SourceGuard& operator=(const SourceGuard&) = delete;

  private:
    StoreRef saved_;
};

// Whether s is c or lies inside c (through its owners).
bool enclosedBy(const Symbol* s, const Symbol* c) {
    for (; s; s = s->owner)
        if (s == c) return true;
    return false;
}

// Whether a class of this name is already declared in scope itself.
bool classDeclaredIn(Scope* scope, Name* name) {
    for (Symbol* e = scope->lookup(name); e->scope; e = e->nextSameName())
        if (e->scope == scope && e->origin->kind == SymbolKinds::kClass) return true;
    return false;
}

}  // namespace

ClassSymbol* ClassDeclNode::classSym() const {
    return static_cast<ClassSymbol*>(sym);
}

// ---- enter ----

void ClassDeclNode::enter(CheckContext* outerEnv) {
    if (tag == TreeTags::kError) {
        sym = CompilerEnvironment::errorSymbol;
        return;
    }
    CompilerContext& context = CompilerContext::instance();
    ClassSymbol* package = outerEnv->unit->packageSymbol;
    Symbol* owner = outerEnv->scope && outerEnv->scope->owner ? outerEnv->scope->owner : package;

    Name* flat;
    CompilationUnitNode* unit = outerEnv->unit;
    if (owner->kind == SymbolKinds::kMethod) {
        flat = unit->localClassName(
            name, static_cast<ClassSymbol*>(owner->owner->enclosingClassOrPackage()));
    } else {
        flat = ClassNaming::flatName(name, owner->enclosingClassOrPackage());
        // A member class of an anonymous class whose flat name a local class of the unit has
        // already taken goes on under a numbered name as a local class would (unless that
        // local class encloses it: a class named like an enclosing class gets 451 below).
        auto taken = unit->nestedFlatNames.find(flat);
        if (taken != unit->nestedFlatNames.end() && taken->second != this &&
            owner->kind == SymbolKinds::kClass) {
            auto* other = static_cast<const ClassDeclNode*>(taken->second);
            if (other->sym && other->sym->owner &&
                other->sym->owner->kind == SymbolKinds::kMethod && !enclosedBy(owner, other->sym))
                flat = unit->localClassName(name, static_cast<ClassSymbol*>(owner));
        }
    }
    if (!isPackage(owner)) unit->claimNestedName(flat, this);
    // The symbol is made only when no earlier one of that name is taken over: a service that
    // compiles the same source again reuses the class's symbol.
    Name* simple = CompilerUtil::afterLastDot(flat);
    ClassSymbol* c = nullptr;

    const int mask = owner->kind == SymbolKinds::kMethod  ? 0x610
                     : owner->kind == SymbolKinds::kClass ? 0x61F
                                                          : 0x611;
    int flags = NameResolver::checkFlags(position, mods, mask, true);
    if (outerEnv->isStatic) flags |= SymbolFlags::kStatic;
    // A member interface is implicitly static: it has no enclosing instance.
    if ((flags & SymbolFlags::kInterface) && !isPackage(owner)) flags |= SymbolFlags::kStatic;

    Name* fullName = Symbol::qualify(simple, package);
    // A second declaration of a class (reported below) must not take over the first one's
    // symbol: it would replace the first class's members and supertypes.
    const bool inScope = isPackage(owner) ? outerEnv->scope->lookup(name)->scope == outerEnv->scope
                                          : classDeclaredIn(outerEnv->scope, name);
    const bool redeclared = inScope || (isPackage(owner) && context.options.firstRound &&
                                        context.sourceClasses.count(fullName));
    ClassSymbol* existing = nullptr;
    bool clash = false;
    if (auto it = context.classes.find(fullName); it != context.classes.end()) {
        existing = it->second;
        if (redeclared) {
            clash = true;
        } else if (isPackage(existing)) {
            // The package keeps its entry; the class goes on as a symbol of its own, since a
            // package symbol taken as a class has no class type to check against.
            Diagnostics::error(position, MessageCatalog::m474, existing->fullName());
        } else if (enclosedBy(owner, existing)) {
            // A member class of an anonymous class can get the flat name of an enclosing local
            // class (Outer$1$Name twice); taking that symbol would make the class its own
            // owner. The second class is reported and goes on under a symbol of its own.
            Diagnostics::error(position, MessageCatalog::m451, fullName);
            clash = true;
        } else {
            existing->owner = owner;
            c = existing;
        }
    }
    if (!c) {
        c = ClassSymbol::newClassSymbol(0, simple, package);
        c->owner = owner;
    }
    c->flags = flags;
    c->members = new Scope(nullptr, c);
    // The declaration's arena stays while the class table reaches these members.
    DeclarationArena::noteClass(c);
    c->position = position;
    if (const StoreRef& source = outerEnv->unit->source) {
        if (auto n = source->getName()) c->sourceFileName = internText(*n);
        if (auto p = source->getPath()) c->sourcePath = internText(*p);
    }

    if (isPackage(owner)) {
        if (flags & (SymbolFlags::kPublic | SymbolFlags::kProtected))
            NameResolver::checkSourceFileName(position, c, MessageCatalog::m475);
        if (redeclared) {
            Diagnostics::error(position, MessageCatalog::m451, inScope ? name : fullName);
        } else {
            context.sourceClasses[fullName] = c;
            outerEnv->scope->enter(c);
            if (!context.options.firstRound) {
                // A class that was nested before flattening stays visible under its simple name
                // in its outer class.
                if (auto rec = context.nestedClasses.find(fullName);
                    rec != context.nestedClasses.end() && rec->second->outer)
                    rec->second->outer->members->enterOnce(c->copyFor(rec->second->simpleName));
            }
        }
    } else {
        auto* outerClass = static_cast<ClassSymbol*>(owner->enclosingClassOrPackage());
        if (redeclared) {
            Diagnostics::error(position, MessageCatalog::m451,
                               owner->kind == SymbolKinds::kMethod ? name : fullName);
        } else {
            if (!clash) {
                // A class declared again updates its record instead of leaving one behind.
                ClassNaming*& record = context.nestedClasses[fullName];
                if (record)
                    *record = ClassNaming(outerClass, name, flags);
                else
                    record = new ClassNaming(outerClass, name, flags);
            }
            Symbol* copy = c->copyFor(name);
            if (NameResolver::checkDuplicate(position, copy, outerEnv->scope))
                outerEnv->scope->enter(copy);
        }
    }
    if (!existing) context.classes[fullName] = c;

    // The package answers lookups of the simple name with the class.
    if (!package->members || package->members == TypeEnvironment::emptyScope)
        context.classFileManager->loadPackage(package);
    bool listed = false;
    for (Symbol* e = package->members->lookup(c->name); e->scope; e = e->nextSameName())
        if (e->scope == package->members) listed = true;
    if (!listed) package->members->enter(context.classFileManager->placeholder(package, c->name));

    sym = c;
    env = CheckContext::makeDerivedWithScope(outerEnv, this, c->members);
    env->classDecl = this;
    env->outerClassEnv = outerEnv;
    env->isStatic = false;
    for (TreeNode* member : body->stats) member->enter(env);
    uncompleted[c] = this;
}

// ---- complete ----

namespace {

// Whether c's superclass chain leads back to c. A chain with a loop of its own that does not pass
// through c ends the walk at the first class met twice.
bool superclassChainReaches(ClassSymbol* c) {
    std::unordered_set<ClassSymbol*> seen;
    for (ClassSymbol* s = c->superclass; s; s = s->superclass) {
        if (s == c) return true;
        if (!seen.insert(s).second) return false;
    }
    return false;
}

// Whether c is i or one of i's supertypes (an interface's are its superinterfaces: the
// Object it is given as superclass is not one).
bool supertypesReach(ClassSymbol* i, ClassSymbol* c) {
    std::unordered_set<ClassSymbol*> seen;
    std::vector<ClassSymbol*> open{i};
    while (!open.empty()) {
        ClassSymbol* s = open.back();
        open.pop_back();
        if (s == c) return true;
        if (!s || !seen.insert(s).second) continue;
        if (!(s->flags & SymbolFlags::kInterface)) open.push_back(s->superclass);
        open.insert(open.end(), s->interfaces.begin(), s->interfaces.end());
    }
    return false;
}

}  // namespace

void ClassDeclNode::complete(CheckContext* outerEnv) {
    if (tag == TreeTags::kError || !uncompleted.count(sym)) return;
    SourceGuard sourceGuard(env->unit->source);
    ClassSymbol* c = classSym();
    ClassSymbol* object = CompilerContext::instance().objectClass;
    c->superclass = nullptr;
    c->interfaces.clear();
    if (completing) {
        // Reached again through one of its own supertypes.
        Diagnostics::error(position, MessageCatalog::m362, c);
        c->superclass = object;
        c->interfaces.clear();
        supertypesSet = true;
        return;
    }
    supertypesSet = false;
    completing = new Scope(nullptr, nullptr);
    try {
        if (extending) {
            Symbol* s = attrSupertype(outerEnv, extending, 1);
            if (!supertypesSet) c->superclass = dynamic_cast<ClassSymbol*>(s);
            if (!supertypesSet && superclassChainReaches(c)) {
                // A duplicate declaration of the class (or of its outer class) completed the
                // symbol first, so the walk above did not come back through this declaration:
                // the cycle is closed here, reported and broken as the walk would have done.
                Diagnostics::error(position, MessageCatalog::m362, c);
                c->superclass = object;
            }
        } else if (!c->isObjectClass()) {
            c->superclass = object;
            completeIfPending(object);
        }
        std::vector<ClassSymbol*> interfaces;
        for (TreeNode* t : implementing) {
            Symbol* s = attrSupertype(outerEnv, t, 2);
            auto* i = dynamic_cast<ClassSymbol*>(s);
            if (!i) continue;
            if (!supertypesSet && supertypesReach(i, c)) {
                // As for the superclass: a duplicate declaration completed the symbol first, so
                // the cycle through this interface is closed, reported and broken here.
                Diagnostics::error(t->position, MessageCatalog::m362, c);
                continue;
            }
            for (ClassSymbol* earlier : interfaces) {
                if (earlier == i && i->type && i->type->tag == TypeTags::kClass) {
                    Diagnostics::error(t->position, MessageCatalog::m472, i);
                    break;
                }
            }
            interfaces.push_back(i);
        }
        if (!supertypesSet) c->interfaces = std::move(interfaces);
        NameResolver::checkInheritanceCycle(position, c);
        if (membersCompleting > 0 && c->superclass) linkedEarly.push_back(c);
    } catch (...) {
        uncompleted.erase(c);
        throw;
    }
    uncompleted.erase(c);

    addDefaultConstructor();
    if (hasErroneousSupertype()) return;
    const bool inner = !isPackage(c->owner) && !(c->flags & SymbolFlags::kInterface) &&
                       !(mods & SymbolFlags::kStatic);
    {
        struct MembersGuard {
            MembersGuard() { ++membersCompleting; }
            ~MembersGuard() {
                if (--membersCompleting == 0) linkedEarly.clear();
            }
        } guard;
        for (TreeNode* member : body->stats) {
            member->complete(env);
            if (inner && DeclNode::isDeclTag(member->tag) &&
                (static_cast<DeclNode*>(member)->mods & SymbolFlags::kStatic))
                Diagnostics::error(member->position, MessageCatalog::m476);
        }
        // Superclasses first: a subclass links behind its superclass's chains as they are now.
        for (ClassSymbol* early : linkedEarly) {
            ClassSymbol* s = early->superclass;
            if (early->members && s && s->members && early->members->next == s->members)
                early->members->relink(s->members);
        }
    }
    if ((c->flags & SymbolFlags::kAbstract) && !(c->flags & SymbolFlags::kInterface))
        addMissingInterfaceMethods(c, c);
    if (isPackage(c->owner) && env->unit->namedScope) {
        Scope* named = env->unit->namedScope;
        for (Symbol* e = named->lookup(name); e->scope; e = e->nextSameName()) {
            // Importing the class itself is no clash.
            if (e->scope == named && e->origin->fullName() != c->fullName()) {
                Diagnostics::error(position, MessageCatalog::m471, name, e->origin);
                break;
            }
        }
    }
}

Symbol* ClassDeclNode::attrSupertype(CheckContext* outerEnv, TreeNode* tree, int role) {
    Type* t = tree->attr(outerEnv, SymbolKinds::kClass, TypeEnvironment::anythingType);
    t = NameResolver::checkObjectType(tree->position, t);
    Symbol* s = t->typeSymbol;
    if (t->tag == TypeTags::kClass) {
        completeIfPending(s);
        const bool isInterface = (s->flags & SymbolFlags::kInterface) != 0;
        if (role == 1 && isInterface) {
            Diagnostics::error(tree->position, MessageCatalog::m452);
            // The class goes on as a subclass of java.lang.Object, so that its constructors
            // find a superclass constructor and the one fault gives one message.
            return CompilerContext::instance().objectClass;
        } else if (role == 2 && !isInterface) {
            Diagnostics::error(tree->position, MessageCatalog::m453);
        } else if (s->flags & SymbolFlags::kFinal) {
            Diagnostics::error(tree->position, MessageCatalog::m351, s);
        }
    }
    return s;
}

void ClassDeclNode::completeIfPending(Symbol* c) {
    auto it = uncompleted.find(c);
    if (it == uncompleted.end()) return;
    ClassDeclNode* decl = it->second;
    Symbol* owner = c->owner;
    if (owner && owner->kind == SymbolKinds::kClass) {
        completeIfPending(owner);
    } else if (isPackage(owner)) {
        auto* cs = static_cast<ClassSymbol*>(c);
        auto unit = CompilationUnitNode::pendingUnits.find(cs->sourcePath);
        // Only this class is completed now (its unit's other classes in their turn): one of
        // them may extend the class whose completion needs this one, which is no cycle.
        if (unit != CompilationUnitNode::pendingUnits.end()) unit->second->prepareMembers();
    }
    if (uncompleted.count(c)) decl->complete(decl->env->outer);
}

void ClassDeclNode::addDefaultConstructor() {
    ClassSymbol* c = classSym();
    if ((c->flags & SymbolFlags::kInterface) || body->hasConstructor()) return;
    auto* ctor =
        new MethodDeclNode(position, TreeTags::kMethodDecl, c->flags & 0x7, CompilerUtil::initName,
                           {}, nullptr, {}, new BlockNode(position, position, {}));
    body->prepend(ctor);
}

bool ClassDeclNode::hasErroneousSupertype() const {
    ClassSymbol* c = classSym();
    if (c->superclass && c->superclass->type && c->superclass->type->tag == TypeTags::kAny)
        return true;
    for (ClassSymbol* i : c->interfaces)
        if (i->type && i->type->tag == TypeTags::kAny) return true;
    return false;
}

// ---- attribution ----

Type* ClassDeclNode::attr(CheckContext* outerEnv, int, Type* expected) {
    if (tag == TreeTags::kError) {
        type = expected;
        return type;
    }
    if (!env) {
        // A local class met for the first time.
        enter(outerEnv);
        complete(outerEnv);
    }
    if (completing && !hasErroneousSupertype()) {
        ClassSymbol* c = classSym();
        Type* voidType = TypeEnvironment::typeByTag[TypeTags::kVoid];
        clinitSym = new MethodSymbol(SymbolFlags::kStatic, CompilerUtil::clinitName,
                                     MethodType::of({}, voidType, nullptr), c);
        clinitSym->position = body->position;
        if (!(c->flags & (SymbolFlags::kAbstract | SymbolFlags::kInterface))) {
            c->flags |= SymbolFlags::kAbstract;
            Symbol* missing = findUnimplemented(c, c);
            if (missing)
                Diagnostics::error(position, MessageCatalog::m454, c, missing,
                                   missing->ownerSuffix());
            c->flags &= ~SymbolFlags::kAbstract;
            checkInterfaceMethods(c, c);
        }
        body->type = voidType;
        for (TreeNode* member : body->stats) member->attr(env, 20, voidType);
        checkConstructorCycles(body->stats);
        if (!isPackage(c->owner)) outerEnv->unit->needsFlattening = true;
        completing = nullptr;
    }
    type = expected;
    return type;
}

Symbol* ClassDeclNode::findUnimplemented(ClassSymbol* c, ClassSymbol* d) {
    if (!d || !(d->flags & (SymbolFlags::kAbstract | SymbolFlags::kInterface))) return nullptr;
    if (d->members) {
        for (Symbol* e = d->members->elements(); e; e = e->nextInScope) {
            Symbol* m = e->origin;
            if (m->kind != SymbolKinds::kMethod || !(m->flags & SymbolFlags::kAbstract)) continue;
            if (!findSameSignature(c, m, true, m)) return m;
        }
    }
    // The search ends at java.lang.Object: it declares no abstract method, and an interface has
    // Object as its superclass, so a source Object that implements an interface (marked abstract
    // while it is checked) would otherwise lead back to itself.
    if (d->superclass && !d->superclass->isObjectClass())
        if (Symbol* m = findUnimplemented(c, d->superclass)) return m;
    for (ClassSymbol* i : d->interfaces)
        if (Symbol* m = findUnimplemented(c, i)) return m;
    return nullptr;
}

void ClassDeclNode::checkInterfaceMethods(ClassSymbol* c, ClassSymbol* d) {
    for (ClassSymbol* i : d->interfaces) {
        if (!i->members) continue;
        for (Symbol* e = i->members->elements(); e; e = e->nextInScope) {
            Symbol* m = e->origin;
            if (m->kind != SymbolKinds::kMethod) continue;
            // The class's own methods are checked where they are declared; here only the
            // implementations it inherits, so that one fault gives one message.
            Symbol* impl = findSameSignature(c, m, false, nullptr);
            if (impl && impl->owner != c) MethodDeclNode::checkOverride(position, impl, m);
        }
        checkInterfaceMethods(c, i);
    }
}

void ClassDeclNode::addMissingInterfaceMethods(ClassSymbol* c, ClassSymbol* d) {
    for (ClassSymbol* i : d->interfaces) {
        if (i->members) {
            std::vector<Symbol*> methods;
            for (Symbol* e = i->members->elements(); e; e = e->nextInScope)
                if (e->origin->kind == SymbolKinds::kMethod) methods.push_back(e->origin);
            for (Symbol* m : methods) {
                if (Symbol* x = findSameSignature(c, m, false, nullptr)) {
                    if (x->owner != c && x->type->resultType() != m->type->resultType())
                        Diagnostics::error(position, MessageCatalog::m461, x, x->ownerSuffix(), m,
                                           m->ownerSuffix(), m->type->resultType());
                } else {
                    addAbstractMethod(m);
                }
            }
        }
        addMissingInterfaceMethods(c, i);
    }
}

void ClassDeclNode::addAbstractMethod(Symbol* m) {
    std::vector<VarDeclNode*> params;
    const std::vector<Type*>* args = m->type->argTypes();
    for (size_t k = 0; k < args->size(); ++k) {
        // Appended rather than concatenated: the cross compiler's string-overlap check misreads
        // a literal prefixed to a temporary.
        std::string paramName(1, 'x');
        paramName += std::to_string(k);
        params.push_back(
            new VarDeclNode(position, 0, internText(paramName), makeTypeTree((*args)[k]), nullptr));
    }
    std::vector<TreeNode*> thrown;
    for (TypeList* l = m->type->thrownTypes(); l; l = l->tail)
        thrown.push_back(makeTypeTree(l->head));
    auto* decl = new MethodDeclNode(
        position, TreeTags::kMethodDecl, SymbolFlags::kPublic | SymbolFlags::kAbstract, m->name,
        std::move(params), makeTypeTree(m->type->resultType()), std::move(thrown), nullptr);
    body->prepend(decl);
    decl->complete(env);
}

TreeNode* ClassDeclNode::makeTypeTree(Type* t) {
    if (t->tag == TypeTags::kArray)
        return new ArrayTypeNode(position, makeTypeTree(t->elementType()));
    const std::string full = t->typeSymbol->fullName()->str();
    TreeNode* tree = nullptr;
    size_t start = 0;
    while (true) {
        const size_t dot = full.find('.', start);
        Name* part = internText(
            full.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        tree = tree ? static_cast<TreeNode*>(new SelectNode(position, tree, part))
                    : static_cast<TreeNode*>(new IdentifierNode(position, part));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return tree;
}

// ---- constructor cycles ----

void ClassDeclNode::checkConstructorCycles(const std::vector<TreeNode*>& members) {
    std::vector<Symbol*> keys;
    std::unordered_map<Symbol*, Symbol*> calls;
    for (TreeNode* t : members) {
        if (t->tag != TreeTags::kMethodDecl) continue;
        auto* m = static_cast<MethodDeclNode*>(t);
        if (!m->isConstructor() || !m->sym || !m->calledCtor) continue;
        if (m->calledCtor->owner != m->sym->owner) continue;
        if (calls.emplace(m->sym, m->calledCtor).second) keys.push_back(m->sym);
    }
    auto next = [&](Symbol* s) -> Symbol* {
        if (!s) return nullptr;
        auto it = calls.find(s);
        return it == calls.end() ? nullptr : it->second;
    };
    for (Symbol* key : keys) {
        Symbol* slow = key;
        Symbol* fast = key;
        while (true) {
            slow = next(slow);
            fast = next(next(fast));
            if (!slow || !fast) break;
            if (slow == fast) {
                Diagnostics::error(slow->position, MessageCatalog::m366, slow);
                return;
            }
        }
    }
}

}  // namespace kavo
