// CompilationUnitNode: declaring, completing, checking and generating one source file's trees.
#include "CompilationUnitNode.h"

#include <optional>
#include <string>

#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassFileManager.h"
#include "ClassFormatFault.h"
#include "ClassNaming.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "DeferredBodies.h"
#include "Diagnostics.h"
#include "HostSystem.h"
#include "IOFault.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "ObjectBuffer.h"
#include "PackageNode.h"
#include "Scope.h"

namespace kavo {

std::unordered_map<Name*, CompilationUnitNode*> CompilationUnitNode::pendingUnits;

namespace {

std::vector<TreeNode*> treesOf(ObjectBuffer* trees) {
    std::vector<TreeNode*> defs;
    if (!trees) return defs;
    defs.reserve(static_cast<size_t>(trees->count));
    for (int i = 0; i < trees->count; ++i)
        defs.push_back(static_cast<TreeNode*>(trees->items[static_cast<size_t>(i)]));
    return defs;
}

ClassFileManager& manager() {
    return *CompilerContext::instance().classFileManager;
}

// A package's full name as a relative directory path.
std::string packagePath(ClassSymbol* package) {
    std::string path = package->fullName() ? package->fullName()->str() : "";
    for (char& c : path)
        if (c == '.') c = HostSystem::fileSeparator;
    return path;
}

}  // namespace

CompilationUnitNode::CompilationUnitNode(ObjectBuffer* trees, StoreRef source)
    : CompilationUnitNode(treesOf(trees), std::move(source)) {}

CompilationUnitNode::CompilationUnitNode(std::vector<TreeNode*> trees, StoreRef source)
    : TreeNode(0, TreeTags::kCompilationUnit), defs(std::move(trees)), source(std::move(source)) {}

CompilationUnitNode::~CompilationUnitNode() = default;

Name* CompilationUnitNode::localClassName(Name* name, ClassSymbol* c) {
    Diagnostics::setCurrentSource(source);
    Symbol* outermost = c;
    while (outermost->owner && outermost->owner->kind != SymbolKinds::kPackage)
        outermost = outermost->owner->enclosingClassOrPackage();
    std::string text = outermost->fullName()->str() + "$";
    std::string simple = name->str();
    if (!simple.empty() && simple[0] >= '0' && simple[0] <= '9')
        return Name::internByteArray(std::string_view(text + simple));
    for (;;) {
        Name* flat = Name::internByteArray(
            std::string_view(text + std::to_string(localClassCount++) + "$" + simple));
        if (!nestedFlatNames.count(flat)) return flat;
    }
}

bool CompilationUnitNode::claimNestedName(Name* flat, const TreeNode* decl) {
    auto [at, added] = nestedFlatNames.emplace(flat, decl);
    return added || at->second == decl;
}

Name* CompilationUnitNode::nextClassNumber() {
    Diagnostics::setCurrentSource(source);
    return Name::internByteArray(std::string_view(std::to_string(anonClassCount++)));
}

void CompilationUnitNode::enterClasses() {
    Diagnostics::setCurrentSource(source);
    size_t first = 0;
    Name* packageName = nullptr;
    if (!defs.empty() && defs[0]->tag == TreeTags::kPackage) {
        auto* clause = static_cast<PackageNode*>(defs[0]);
        packageName = clause->qualid ? clause->qualid->denotedName() : nullptr;
        position = clause->position;
        first = 1;
    }
    try {
        packageSymbol = manager().getPackage(packageName);
        manager().loadPackage(packageSymbol);
    } catch (const ClassFormatFault& e) {
        Diagnostics::error(position, MessageCatalog::m302, "package", packageName, e.what());
        packageSymbol = manager().getPackage(nullptr);
    } catch (const IOFault& e) {
        Diagnostics::error(position, MessageCatalog::m703, e.what());
        packageSymbol = manager().getPackage(nullptr);
    }
    packageSymbol->position = position;
    // The import scopes hold aliases of every class imported, made again by each compile: they
    // go with the unit when the compile ends.
    onDemandScope = Scope::perCompile(packageSymbol);
    onDemandShared = false;
    membersPrepared = false;
    namedScope = Scope::perCompile(packageSymbol);
    pendingUnits[sourceKey(source)] = this;
    env = CheckContext::makeInit(this, packageSymbol);
    for (size_t i = first; i < defs.size(); ++i) defs[i]->enter(env);
}

void CompilationUnitNode::enterMembers() {
    StoreRef previous = Diagnostics::setCurrentSource(source);
    auto pending = pendingUnits.find(sourceKey(source));
    if (pending == pendingUnits.end()) {
        Diagnostics::setCurrentSource(previous);
        return;
    }
    pendingUnits.erase(pending);
    prepareMembers();
    for (TreeNode* tree : defs)
        if (tree->tag == TreeTags::kClassDecl) tree->complete(env);
    Diagnostics::setCurrentSource(previous);
}

void CompilationUnitNode::prepareMembers() {
    if (membersPrepared) return;
    membersPrepared = true;
    StoreRef previous = Diagnostics::setCurrentSource(source);
    importPackage(position, this,
                  manager().getPackage(Name::internByteArray(std::string_view("java.lang"))));
    // The package clause and the imports (classes come after them in a unit).
    for (TreeNode* tree : defs)
        if (tree->tag != TreeTags::kClassDecl) tree->complete(env);
    Diagnostics::setCurrentSource(previous);
}

void CompilationUnitNode::check() {
    if (deferredBodies) deferredBodies->load();
    Diagnostics::setCurrentSource(source);
    needsFlattening = 0;
    for (TreeNode* tree : defs) tree->attr(env, SymbolKinds::kClass, nullptr);
}

void CompilationUnitNode::generate(const StoreRef& outputDirectory) {
    Diagnostics::setCurrentSource(source);
    for (TreeNode* tree : defs)
        if (tree->tag == TreeTags::kClassDecl)
            static_cast<ClassDeclNode*>(tree)->genClassFile(outputDirectory);
}

void CompilationUnitNode::importClass(Scope* scope, ClassSymbol* c) {
    Name* full = c->fullName();
    for (Symbol* e = scope->lookup(c->name); e->scope; e = e->nextSameName())
        if (e->scope == scope && e->origin->fullName() == full) return;
    if (ClassNaming* naming = ClassNaming::find(full)) {
        scope->enterAlias(c, naming->simpleName);
    } else {
        scope->enter(c);
    }
}

void CompilationUnitNode::importPackage(int position, CompilationUnitNode* unit,
                                        ClassSymbol* package) {
    try {
        if (!manager().loadPackage(package))
            Diagnostics::warning(position, MessageCatalog::m704, packagePath(package));
        importClassesOf(unit, package, true);
    } catch (const IOFault& e) {
        Diagnostics::error(position, MessageCatalog::m702, package, e.what());
    }
}

void CompilationUnitNode::importMemberClasses(CompilationUnitNode* unit, ClassSymbol* c) {
    importClassesOf(unit, c, false);
}

namespace {

// Units that import the same packages and classes on demand in the same order get the same
// entries, a few hundred of them (java.lang alone holds about a hundred classes). The first
// unit's imports build a scope that later units take over for as long as what it was built from
// is unchanged. A taken-over scope is never entered into: the unit's next import on demand
// makes (or takes) another one.
struct ImportKey {
    Scope* from;     // the shared scope imported into; null for an empty one
    Symbol* source;  // the package or class whose classes are imported
    bool package;
    bool operator==(const ImportKey&) const = default;
};

struct ImportKeyHash {
    size_t operator()(const ImportKey& k) const {
        return std::hash<const void*>()(k.from) * 31 + std::hash<const void*>()(k.source) * 2 +
               (k.package ? 1 : 0);
    }
};

struct ImportStep {
    Scope* scope;      // the entries of `from` and then the classes imported
    Scope* members;    // the source's member scope when the scope was built
    Symbol* first;     // its newest entry then (entries only come in front)
    uint32_t entries;  // its table's entry count then
    // The simple names the nested-class records gave the classes imported (null: no record),
    // in import order: a record made later would import a class under another name.
    std::vector<Name*> namings;
};

std::unordered_map<ImportKey, ImportStep, ImportKeyHash> importSteps;

Name* namingOf(ClassSymbol* c) {
    ClassNaming* naming = ClassNaming::find(c->fullName());
    return naming ? naming->simpleName : nullptr;
}

bool stillValid(const ImportStep& step, Scope* members) {
    if (step.members != members || step.first != members->firstEntry ||
        step.entries != members->table->entries)
        return false;
    size_t i = 0;
    for (Symbol* e = members->elements(); e; e = e->nextInScope) {
        if (e->origin->kind != SymbolKinds::kClass) continue;
        if (i == step.namings.size() || step.namings[i] != namingOf(static_cast<ClassSymbol*>(e->origin)))
            return false;
        ++i;
    }
    return i == step.namings.size();
}

}  // namespace

void CompilationUnitNode::importClassesOf(CompilationUnitNode* unit, ClassSymbol* source,
                                          bool package) {
    Scope* members = source->members;
    Scope*& scope = unit->onDemandScope;
    if (!unit->onDemandShared && scope->firstEntry != nullptr) {
        // A scope of the unit's own (one that could not be shared): filled in place.
        for (Symbol* e = members->elements(); e; e = e->nextInScope)
            if (e->origin->kind == SymbolKinds::kClass)
                importClass(scope, static_cast<ClassSymbol*>(e->origin));
        return;
    }
    const ImportKey key{unit->onDemandShared ? scope : nullptr, source, package};
    if (auto it = importSteps.find(key); it != importSteps.end() && stillValid(it->second, members)) {
        scope = it->second.scope;
        unit->onDemandShared = true;
        return;
    }
    Scope* built = Scope::perCompile(unit->packageSymbol);
    if (unit->onDemandShared) {
        // The shared scope's entries again, in the order they came.
        std::vector<Symbol*> entries;
        for (Symbol* e = scope->elements(); e; e = e->nextInScope) entries.push_back(e);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            built->enterAlias((*it)->origin, (*it)->name);
    }
    ImportStep step{built, members, members->firstEntry, members->table->entries, {}};
    // A class without owner would take the unit's package as its alias's owner, and one in no
    // scope would be entered itself: such a scope stays the unit's own.
    bool shareable = true;
    for (Symbol* e = members->elements(); e; e = e->nextInScope) {
        if (e->origin->kind != SymbolKinds::kClass) continue;
        auto* c = static_cast<ClassSymbol*>(e->origin);
        if (c->owner == nullptr || c->scope == nullptr) shareable = false;
        step.namings.push_back(namingOf(c));
        importClass(built, c);
    }
    scope = built;
    unit->onDemandShared = shareable;
    if (shareable) importSteps.insert_or_assign(key, std::move(step));
}

void CompilationUnitNode::forgetSharedImports() {
    importSteps.clear();
}

Name* CompilationUnitNode::sourceKey(const StoreRef& source) {
    // The canonical text is asked for only when the entry has no path: it costs a walk of the
    // file system.
    std::optional<std::string> path = source->getPath();
    std::string key = path ? *path : source->toString();
    return Name::internByteArray(std::string_view(key));
}

}  // namespace kavo
