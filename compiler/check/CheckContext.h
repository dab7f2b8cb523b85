// CheckContext: the attribution environment that every check step carries.
#pragma once

#include "CompileArena.h"
#include "RunArena.h"

namespace kavo {

class ClassDeclNode;
class CompilationUnitNode;
class MethodDeclNode;
class Scope;
class Symbol;
class TreeNode;
class TypeList;

class CheckContext {
  public:
    KAVO_COMPILE_LIFETIME(CheckContext)

    CheckContext* outer = nullptr;          // the enclosing environment; none for the unit's
    CheckContext* outerClassEnv = nullptr;  // where the innermost enclosing class was declared
    TreeNode* tree = nullptr;               // class, method, block, loop, switch, try, label...
    CompilationUnitNode* unit = nullptr;
    MethodDeclNode* decl = nullptr;      // innermost method or catch-clause declaration
    MethodDeclNode* method = nullptr;    // innermost method declaration (tag 65)
    ClassDeclNode* classDecl = nullptr;  // innermost class declaration
    Scope* scope = nullptr;
    TypeList* thrown = nullptr;  // exception types code here may throw without a report
    bool isStatic = false;       // the code is in a static context
    bool inCtorCall = false;     // attributing the arguments of this(...) or super(...)
    bool siteExempt = false;     // the protected-access site test is waived
    // Choosing an anonymous class's superclass constructor: the anonymous class (a subclass)
    // makes the call, so the superclass's protected constructors are accessible.
    bool anonymousSuper = false;

    // The unit's environment: tree and unit are the given compilation unit, a new scope
    // without outer scope owned by scopeOwner, everything else empty.
    void init(TreeNode* unitTree, Symbol* scopeOwner);
    // A copy of outer with outer = the given environment and tree = the given tree; the scope
    // is shared, not nested.
    void derive(CheckContext* outerEnv, TreeNode* newTree);
    // derive, with its own scope.
    void deriveWithScope(CheckContext* outerEnv, TreeNode* newTree, Scope* newScope);
    // The tree is a class declaration whose modifiers hold interface (0x200).
    bool isInterfaceBody() const;

    // Allocating forms of the three above.
    static CheckContext* makeInit(TreeNode* unitTree, Symbol* scopeOwner);
    static CheckContext* makeDerived(CheckContext* outerEnv, TreeNode* newTree);
    static CheckContext* makeDerivedWithScope(CheckContext* outerEnv, TreeNode* newTree,
                                              Scope* newScope);
};

}  // namespace kavo
