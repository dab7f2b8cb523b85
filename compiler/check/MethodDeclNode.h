// MethodDeclNode: a method or constructor declaration (tag 65), or a catch clause (tag 66).
#pragma once

#include <vector>

#include "DeclNode.h"

namespace kavo {

class BitVector;
class BlockNode;
class ClassSymbol;
class MethodSymbol;
class Symbol;
class VarDeclNode;
class VariableSymbol;

class MethodDeclNode : public DeclNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    CheckContext* env = nullptr;              // the method's environment
    TreeNode* resultType;                     // none for constructors and catch clauses
    std::vector<VarDeclNode*> params;
    std::vector<TreeNode*> thrown;
    BlockNode* body;               // none for abstract, native and interface methods
    Symbol* calledCtor = nullptr;  // the constructor a constructor's first statement calls

    // A body that is another statement than a block is wrapped into a block at its position.
    MethodDeclNode(int position, int tag, int mods, Name* name, std::vector<VarDeclNode*> params,
                   TreeNode* resultType, std::vector<TreeNode*> thrown, TreeNode* body);

    // Named "<init>".
    bool isConstructor() const;
    // "<clinit>", or a constructor that starts with a superclass constructor call.
    bool runsInitializers() const;

    void complete(CheckContext* env) override;
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    void attrSignature(CheckContext* env, MethodSymbol* method);
    void attrCatchParam(CheckContext* env, MethodSymbol* method);
    // Puts the instance initialisers behind the superclass constructor call.
    void insertInitializers(const std::vector<TreeNode*>& initializers);
    // Generates the method's code, wide jumps or not.
    void genBody(bool wide);
    // Reports each blank final field not yet definitely assigned (553).
    void checkFinalFieldsAssigned();
    // The same for a way out of the method that leaves finalizers: each blank final field in
    // `unassigned` (the variables unassigned once the finalizers ran) is reported at `position`.
    void checkFinalFieldsAssigned(int position, const BitVector& unassigned);
    // Blank final fields are numbered: the body being generated must assign them.
    bool checksFinalFields() const { return !blankFinals.empty(); }

    // Checks m overriding or implementing o.
    static void checkOverride(int position, Symbol* m, Symbol* o);
    // Checks this method against what it overrides in c and c's interfaces.
    void checkOverrides(ClassSymbol* c);
    // Public 0, protected 1, package 2, private protected 3, private 4.
    static int accessRank(int flags);
    // Whether the access bits are one of the five ranked ones (not an illegal combination).
    static bool hasAccessRank(int flags);

  private:
    std::vector<VariableSymbol*> blankFinals;  // numbered while the body is generated
    void attrBody(Type* expected);
    void genCatch();
};

}  // namespace kavo
