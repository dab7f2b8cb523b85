// TreeBuildingActions: the parser actions that build the syntax-tree nodes.
#pragma once

#include <vector>

#include "ParserActions.h"

namespace kavo {

// Turns the parser's construction calls into syntax-tree nodes. Children are passed in as finished
// trees, so a tree grows from its leaves upwards, while parts of variable length travel in an
// ObjectBuffer that newList answers and append extends. Constants take two steps: a method such as
// intConstant answers a Type, and newLiteral then takes a Type as the literal's value. Where
// related constructs share a method, its tag argument tells them apart.
class TreeBuildingActions : public ParserActions {
  public:
    TreeBuildingActions() = default;

    TreeNode* newArrayInit(int pos, ObjectBuffer* elements, TreeNode* arrayType) override;
    TreeNode* newCall(int pos, TreeNode* method, ObjectBuffer* args) override;
    TreeNode* newAssign(int pos, int tag, TreeNode* target, TreeNode* value) override;
    TreeNode* newBinary(int pos, int tag, TreeNode* lhs, TreeNode* rhs) override;
    TreeNode* newBlock(int pos, ObjectBuffer* stats) override;
    // Differs from newBlock in taking the block's end position and its flags from the caller as
    // well.
    TreeNode* newBlockSpan(int pos, int endPos, ObjectBuffer* stats, int flags) override;
    TreeNode* newBreak(int pos, Name* label) override;
    TreeNode* newCase(int pos, TreeNode* label, ObjectBuffer* stats) override;
    TreeNode* newClassDecl(int pos, Name* name, int mods, TreeNode* extending,
                           ObjectBuffer* implementing, TreeNode* body) override;
    // The tag is needed because TreeTags keeps the if statement (kIf, 28) apart from the
    // conditional expression (kConditional, 4), and both have these same three parts.
    TreeNode* newIf(int pos, int tag, TreeNode* cond, TreeNode* thenPart,
                    TreeNode* elsePart) override;
    TreeNode* newContinue(int pos, Name* label) override;
    TreeNode* newDoWhile(int pos, TreeNode* body, TreeNode* cond) override;
    TreeNode* newExprStatement(int pos, TreeNode* expr) override;
    // Both init and step are lists because a Java loop header may hold several of each, as in for
    // (i = 0, j = 9; i < j; i++, j--).
    TreeNode* newFor(int pos, ObjectBuffer* init, TreeNode* cond, ObjectBuffer* step,
                     TreeNode* body) override;
    TreeNode* newMethodDecl(int pos, int tag, Name* name, int mods, TreeNode* resultType,
                            ObjectBuffer* params, ObjectBuffer* thrown, TreeNode* body) override;
    TreeNode* newIdent(int pos, Name* name) override;
    TreeNode* newImport(int pos, TreeNode* qualid) override;
    TreeNode* newLabelled(int pos, Name* label, TreeNode* body) override;
    TreeNode* newLiteral(int pos, int tag, Type* value) override;
    TreeNode* newInstance(int pos, TreeNode* outer, TreeNode* clazz, ObjectBuffer* args,
                          TreeNode* classBody) override;
    TreeNode* newArray(int pos, TreeNode* elemType, ObjectBuffer* dims) override;
    TreeNode* newPackage(int pos, TreeNode* qualid) override;
    TreeNode* newReturn(int pos, TreeNode* expr) override;
    TreeNode* newSelect(int pos, TreeNode* qualifier, Name* name) override;
    TreeNode* newThisOrSuper(int pos, int tag, TreeNode* qualifier) override;
    TreeNode* newIndex(int pos, TreeNode* indexed, TreeNode* index) override;
    TreeNode* newSwitch(int pos, TreeNode* selector, ObjectBuffer* cases) override;
    TreeNode* newSynchronized(int pos, TreeNode* lock, TreeNode* body) override;
    TreeNode* newThrow(int pos, TreeNode* expr) override;
    // A try can have many catch clauses but at most one finally block, hence a list for the first
    // and a single tree for the second.
    TreeNode* newTry(int pos, TreeNode* body, ObjectBuffer* catchers, TreeNode* finalizer) override;
    TreeNode* newTypeIdent(int pos, Name* name) override;
    TreeNode* newTypeTest(int pos, int tag, TreeNode* expr, TreeNode* clazz) override;
    TreeNode* newUnary(int pos, int tag, TreeNode* operand) override;
    TreeNode* newArrayType(int pos, TreeNode* elemType) override;
    TreeNode* newVarDecl(int pos, Name* name, int mods, TreeNode* varType, TreeNode* init) override;
    TreeNode* newWhile(int pos, TreeNode* cond, TreeNode* body) override;

    // A list that has been through takeTrees is back in the pool, so it must not be read or
    // appended to afterwards; the next construct needs a list of its own.
    ObjectBuffer* newList() override;
    void append(ObjectBuffer* list, TreeNode* tree) override;
    TreeNode* singleElement(ObjectBuffer* list) override;

    Type* stringConstant(int tag, const std::u16string& text) override;
    Type* intConstant(int tag, int32_t value) override;
    // The 64-bit parameter carries values beyond 2147483647, which intConstant's 32 bits cannot
    // hold.
    Type* longConstant(int tag, int64_t value) override;
    Type* floatConstant(int tag, float value) override;
    Type* doubleConstant(int tag, double value) override;

    // The trees of a list, in order; the list goes back to the pool.
    template <typename T = TreeNode>
    static std::vector<T*> takeTrees(ObjectBuffer* list);

  private:
    // Records the facts of the node just made and answers it.
    template <typename T>
    T* made(T* node, bool expr, bool type);
};

}  // namespace kavo
