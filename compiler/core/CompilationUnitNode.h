// CompilationUnitNode: the tree of one source file (tag 29) with its package, import scopes and
// the per-file phase entry points of the compile driver.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "IStoreEntry.h"
#include "TreeNode.h"

namespace kavo {

class ClassSymbol;
class DeferredBodies;
class ObjectBuffer;
class Scope;

class CompilationUnitNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    // The top-level trees in source order: package clause, imports, type declarations.
    std::vector<TreeNode*> defs;
    StoreRef source;
    // The unit's package; the unnamed package without a package clause.
    ClassSymbol* packageSymbol = nullptr;
    // The checking environment of the unit's top level, made by enterClasses.
    CheckContext* env = nullptr;
    // Classes imported on demand (and java.lang implicitly), and by single-type imports.
    Scope* onDemandScope = nullptr;
    Scope* namedScope = nullptr;
    // onDemandScope is one that other units with the same imports use too: it is never entered
    // into, an import makes a new one.
    bool onDemandShared = false;
    // Next numbers of local class names and anonymous classes.
    int localClassCount = 1;
    bool membersPrepared = false;
    int anonClassCount = 1;
    // The flat names given to the unit's nested classes, with the declaration each went to:
    // a member class of anonymous class n and a local class numbered n with the same simple
    // name would both be Outer$n$Name.
    std::unordered_map<Name*, const TreeNode*> nestedFlatNames;
    // Set while checking meets a nested, local or anonymous class or a qualified this or super;
    // cleared when checking starts; read by the phase loop (flattening).
    uint8_t needsFlattening = 0;
    // The bodies the parser deferred (none: every body is in the tree): read when checking
    // starts, given back by the compile driver once the class files are written.
    std::unique_ptr<DeferredBodies> deferredBodies;

    // Position 0, the list's elements as defs.
    CompilationUnitNode(ObjectBuffer* trees, StoreRef source);
    CompilationUnitNode(std::vector<TreeNode*> trees, StoreRef source);
    ~CompilationUnitNode() override;

    // "Outer$" + name for an anonymous class's number, else "Outer$" + n + "$" + name, where
    // Outer is the full name of the class's outermost class and n the next number whose name
    // no other nested class of the unit has.
    virtual Name* localClassName(Name* name, ClassSymbol* c);
    // Records flat as the name of the nested class declared by decl; false when another
    // declaration has it already.
    bool claimNestedName(Name* flat, const TreeNode* decl);
    // The next anonymous class number as an interned decimal text.
    virtual Name* nextClassNumber();
    // Declares the package and the file's classes (once per parse, before the unit is queued).
    virtual void enterClasses();
    // Attribution of every top-level tree (the deferred bodies read first).
    virtual void check();
    // Class files of every class declaration into the output directory (none: beside the
    // source).
    virtual void generate(const StoreRef& outputDirectory);
    // Imports (java.lang first) and the class headers and members; once per unit.
    virtual void enterMembers();
    // What completing any one class of the unit needs first (java.lang imported on demand,
    // then the unit's imports); done once, by the first of enterMembers and a class completed
    // on demand.
    void prepareMembers();
    void complete(CheckContext*) override { enterMembers(); }

    // Enters a class into an import scope unless the scope holds one of the same full name; a
    // nested class goes in under its recorded simple name.
    static void importClass(Scope* scope, ClassSymbol* c);
    // Imports every class of the package into the unit's on-demand scope (warning 704 when its
    // directory cannot be read, 702 on an I/O error).
    static void importPackage(int position, CompilationUnitNode* unit, ClassSymbol* package);
    // Imports every member class of the class into the unit's on-demand scope.
    static void importMemberClasses(CompilationUnitNode* unit, ClassSymbol* c);
    // The classes of a package (package) or the member classes of a class into the unit's
    // on-demand scope, taking over another unit's scope where that holds the same.
    static void importClassesOf(CompilationUnitNode* unit, ClassSymbol* source, bool package);
    // Drops the on-demand scopes kept for sharing (their memory may go with a compile's region);
    // units holding one keep it.
    static void forgetSharedImports();

    // Units declared but not yet completed, by the interned path of their source.
    static std::unordered_map<Name*, CompilationUnitNode*> pendingUnits;
    // The interned path of a source (its getPath, or its text).
    static Name* sourceKey(const StoreRef& source);
};

}  // namespace kavo
