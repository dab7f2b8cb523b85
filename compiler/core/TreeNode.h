// TreeNode: base of every syntax-tree node (position, tag, type) with the phase operations.
#pragma once

#include <string>
#include <vector>

#include "CompileArena.h"
#include "RunArena.h"
#include "SlotObject.h"
#include "TreeTags.h"

namespace kavo {

class CheckContext;
class CodeGenState;
class GenOperand;
class Name;
class Type;

class TreeNode : public SlotObject {
  public:
    KAVO_COMPILE_LIFETIME(TreeNode)

    int position;
    int tag;
    Type* type = nullptr;  // found by attribution

    TreeNode(int position, int tag) : position(position), tag(tag) {}

    // Declares what the node declares.
    virtual void enter(CheckContext*) {}
    // Completes declarations (supertypes, member symbols).
    virtual void complete(CheckContext*) {}
    // Name resolution and type checking; the result is also kept in `type`. An erroneous tree
    // answers "<any>"; any other tree must override it.
    virtual Type* attr(CheckContext* env, int kindMask, Type* expected);
    // Emits bytecode and answers the operand item.
    virtual GenOperand* gen(CodeGenState* state);
    // gen, then the item loaded as a value of `type` / dropped.
    virtual GenOperand* genLoad(CodeGenState* state);
    virtual void genDrop(CodeGenState* state);
    // The node as source text: printPrec at precedence -3.
    virtual void print();
    virtual void printPrec(int precedence);
    // The name the node denotes or declares; none by default.
    virtual Name* denotedName() const { return nullptr; }

    // Trees joined by ", ".
    static void printList(const std::vector<TreeNode*>& trees);
    // Each tree on its own line: indentation, the tree, ";" and a line end.
    static void printStatements(const std::vector<TreeNode*>& trees);
    // The printer's current indentation (kept by the source-tree printer).
    static int indentation;

    // The code generator's load and drop of an operand item; installed at start-up.
    static GenOperand* (*loadItem)(GenOperand* item, Type* type);
    static void (*dropItem)(GenOperand* item, Type* type);

    // The shared erroneous tree (position 0, tag 0).
    static TreeNode* errorTree();
};

// Base of nodes that carry a name (identifiers, selections, declarations).
class SymbolNode : public TreeNode {
  public:
    Name* name;

    // The name "<error>" (a name the parser failed to read) makes the tree erroneous.
    SymbolNode(int position, int tag, Name* name);

    Name* denotedName() const override { return name; }
};

}  // namespace kavo
