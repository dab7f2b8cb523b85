// TreeFactory: makes tree nodes at a current position for code that synthesises trees.
#pragma once

#include <vector>

#include "RunArena.h"

namespace kavo {

class ClassSymbol;
class CompilationUnitNode;
class MethodDeclNode;
class Name;
class QueueList;
class TreeNode;
class Type;
class TypeList;
class VarDeclNode;

class TreeFactory {
  public:
    KAVO_RUN_LIFETIME

    int position;                         // given to every node made
    CompilationUnitNode* unit = nullptr;  // decides whether a class may be named simply
    ClassSymbol* currentClass = nullptr;  // the class whose code is being synthesised

    explicit TreeFactory(int position = 0) : position(position) {}
    virtual ~TreeFactory() = default;

    // Sets the position and answers the previous one.
    int setPos(int p) {
        int old = position;
        position = p;
        return old;
    }
    // Sets the current class and answers the previous one.
    ClassSymbol* setCurrentClass(ClassSymbol* c) {
        ClassSymbol* old = currentClass;
        currentClass = c;
        return old;
    }

    // Every node below is made at `position`.
    virtual VarDeclNode* makeVarDecl(Name* name, int mods, TreeNode* varType, TreeNode* init);
    virtual TreeNode* makeExprStatement(TreeNode* expr);
    virtual TreeNode* makeReturn(TreeNode* expr);
    virtual TreeNode* makeAssign(TreeNode* target, TreeNode* value);
    virtual TreeNode* makeAssignOp(int tag, TreeNode* target, TreeNode* value);
    virtual TreeNode* makeUnary(int tag, TreeNode* operand);
    virtual TreeNode* makeCall(TreeNode* method, std::vector<TreeNode*> args);
    // The body is makeBlock(0, stats).
    virtual MethodDeclNode* makeMethodDecl(Name* name, int mods, TreeNode* resultType,
                                           std::vector<VarDeclNode*> params,
                                           std::vector<TreeNode*> thrown,
                                           std::vector<TreeNode*> stats);
    virtual TreeNode* makeBlock(int flags, std::vector<TreeNode*> stats);
    virtual TreeNode* makeArrayType(TreeNode* elemType);
    virtual TreeNode* makeSelect(TreeNode* qualifier, Name* name);
    virtual TreeNode* makeIdent(Name* name);
    virtual TreeNode* makeIdentOf(Name* name);
    virtual TreeNode* makeTypeIdent(Name* name);
    // tag 80 (this) or 81 (super), qualified or not.
    virtual TreeNode* makeThisOrSuper(int tag, TreeNode* qualifier);
    virtual TreeNode* makeThis();
    virtual TreeNode* makeSuper();
    // An identifier, or selections for each "." of the name.
    virtual TreeNode* makeQualifiedName(Name* name);
    // An identifier for a package member, a selection of the outer class's tree for a member class.
    virtual TreeNode* makeClassRef(ClassSymbol* c);
    // The tree that denotes the type; "unexpected type: " fault for method, package and other tags.
    virtual TreeNode* makeTypeTree(Type* type);
    virtual std::vector<TreeNode*> makeTypeTrees(const std::vector<Type*>& types);
    virtual std::vector<TreeNode*> makeTypeTreesOfList(TypeList* types);
    // An identifier of each tree's name.
    virtual std::vector<TreeNode*> makeIdents(const std::vector<TreeNode*>& named);
    // Parameters x$0, x$1, ... of the types.
    virtual std::vector<VarDeclNode*> makeParams(const std::vector<Type*>& types);
    // super(params...), or params[0].super(rest...) when the outer instance comes first.
    virtual TreeNode* makeSuperCall(bool outerFirst, const std::vector<VarDeclNode*>& params);
    // A constructor that hands all its arguments to the superclass constructor.
    virtual MethodDeclNode* makeForwardingConstructor(int access, bool outerFirst,
                                                      const std::vector<Type*>& types);
    // An expression statement for a void type, else a return of the expression.
    virtual TreeNode* makeResultStatement(TreeNode* expr, Type* type);

    // The class may be named by its simple name in the shared factory's unit: the first of the
    // unit's top-level, named-import and on-demand scopes that holds the name holds this class
    // alone under it.
    static bool canUseSimpleName(ClassSymbol* c);

    // The shared factory (position 0).
    static TreeFactory* shared();

    // "x$" + n, interned.
    static Name* paramName(int n);
    // b when a is empty, a when b is empty, else a new array a then b.
    template <typename T>
    static std::vector<T*> concat(const std::vector<T*>& a, const std::vector<T*>& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        std::vector<T*> out(a);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    template <typename T>
    static std::vector<T*> prepend(T* element, const std::vector<T*>& array) {
        std::vector<T*> out;
        out.reserve(array.size() + 1);
        out.push_back(element);
        out.insert(out.end(), array.begin(), array.end());
        return out;
    }
    template <typename T>
    static std::vector<T*> append(const std::vector<T*>& array, T* element) {
        std::vector<T*> out(array);
        out.push_back(element);
        return out;
    }
    static std::vector<VarDeclNode*> concatSymbols(const std::vector<VarDeclNode*>& a,
                                                   const std::vector<VarDeclNode*>& b) {
        return concat(a, b);
    }
    static std::vector<VarDeclNode*> prependSymbol(VarDeclNode* element,
                                                   const std::vector<VarDeclNode*>& array) {
        return prepend(element, array);
    }
    static std::vector<VarDeclNode*> appendSymbol(const std::vector<VarDeclNode*>& array,
                                                  VarDeclNode* element) {
        return append(array, element);
    }
    // The values of the queue, in order.
    static std::vector<TreeNode*> listToArray(const QueueList& list);

    // Interned names the flattening uses: "<init>", "<clinit>", ".", "$", "this", "this0", "val$".
    static void init();
    static Name* dollarName;
    static Name* this0Name;
    static Name* valPrefixName;
};

}  // namespace kavo
