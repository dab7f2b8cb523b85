// TreeNode: the default phase operations and the printing helpers of syntax trees.
#include "TreeNode.h"

#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "TypeEnvironment.h"

namespace kavo {

// Supplies the fallback behaviour of tree nodes: a phase operation that a node kind does not
// override ends in a CompilerFault, except that an erroneous tree can still be attributed. Loading
// and dropping go through two function pointers, which must be installed before genLoad or genDrop
// is called.
int TreeNode::indentation = 0;
GenOperand* (*TreeNode::loadItem)(GenOperand*, Type*) = nullptr;
void (*TreeNode::dropItem)(GenOperand*, Type*) = nullptr;

Type* TreeNode::attr(CheckContext*, int, Type*) {
    if (tag != TreeTags::kError) throw CompilerFault("attr");
    type = TypeEnvironment::anyType;
    return type;
}

GenOperand* TreeNode::gen(CodeGenState*) {
    throw CompilerFault("gen");
}

GenOperand* TreeNode::genLoad(CodeGenState* state) {
    // gen runs first to produce the operand; `type` then tells the hook how to load it, so
    // attribution must have set it by now.
    GenOperand* item = gen(state);
    if (!loadItem) throw CompilerFault("gen");
    return loadItem(item, type);
}

void TreeNode::genDrop(CodeGenState* state) {
    GenOperand* item = gen(state);
    if (!dropItem) throw CompilerFault("gen");
    dropItem(item, type);
}

void TreeNode::print() {
    printPrec(-3);
}

void TreeNode::printPrec(int) {
    Diagnostics::print("an AST");
}

void TreeNode::printList(const std::vector<TreeNode*>& trees) {
    for (size_t i = 0; i < trees.size(); ++i) {
        if (i) Diagnostics::print(", ");
        trees[i]->print();
    }
}

void TreeNode::printStatements(const std::vector<TreeNode*>& trees) {
    for (TreeNode* t : trees) {
        Diagnostics::print(std::string(static_cast<size_t>(indentation), ' '));
        t->print();
        Diagnostics::println(";");
    }
}

TreeNode* TreeNode::errorTree() {
    // The static pointer outlives a single compilation, so the node is allocated with the run's
    // lifetime.
    static TreeNode* shared = new (runLifetime) TreeNode(0, TreeTags::kError);
    return shared;
}

// The error name is recognised by pointer, so it must be the very object in
// CompilerUtil::errorName.
SymbolNode::SymbolNode(int position, int tag, Name* name)
    : TreeNode(position, name == CompilerUtil::errorName ? TreeTags::kError : tag), name(name) {}

}  // namespace kavo
