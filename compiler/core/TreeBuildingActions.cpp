// TreeBuildingActions: each reported construct becomes its node; the facts of the last node.
#include "TreeBuildingActions.h"

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "ArrayTypeNode.h"
#include "AssignNode.h"
#include "BinaryOpNode.h"
#include "BlockNode.h"
#include "BreakNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "CompilerUtil.h"
#include "ContinueNode.h"
#include "DoWhileNode.h"
#include "ExprStatementNode.h"
#include "ForNode.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "ImportNode.h"
#include "LabelNode.h"
#include "LiteralNode.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "NewArrayNode.h"
#include "NewInstanceNode.h"
#include "ObjectBuffer.h"
#include "PackageNode.h"
#include "PrimitiveType.h"
#include "ReturnNode.h"
#include "SelectNode.h"
#include "SwitchNode.h"
#include "SynchronizedNode.h"
#include "ThisSuperNode.h"
#include "ThrowNode.h"
#include "TryNode.h"
#include "TypeIdentNode.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "WhileNode.h"

namespace kavo {

// Turns the parser's reports into tree nodes and remembers facts about the node made last. Each
// node passes through made, which records its position, its tag and whether it may be an
// expression or a type. Child lists are filled through newList and append, then drained by
// takeTrees, which treats a null list as empty. newSelect and newIndex read the expression and
// type facts as the previous call left them, so the order of calls matters. Constants make no node
// and leave the facts alone.
template <typename T>
std::vector<T*> TreeBuildingActions::takeTrees(ObjectBuffer* list) {
    std::vector<T*> trees;
    if (list == nullptr) return trees;
    // One scratch array for every list, so that a list costs one allocation: its own.
    static std::vector<void*> raw;
    // Sized before release, which is given only the bare pointer to fill.
    raw.resize(static_cast<size_t>(list->count));
    list->release(raw.data());
    trees.reserve(raw.size());
    // The items were appended as TreeNode pointers and pass through void*, so the cast is right
    // only if each item really is a T and its TreeNode part lies at the start of the object.
    // Nothing checks this at run time.
    for (void* t : raw) trees.push_back(static_cast<T*>(t));
    return trees;
}

// Takes and returns the concrete node type, so a caller such as newMethodDecl keeps its own
// pointer type. The tag is read back from the node because many node classes are built without a
// tag argument. Both facts are overwritten on every call, so nothing of an earlier node survives
// unless the caller passes it in again.
template <typename T>
T* TreeBuildingActions::made(T* node, bool expr, bool type) {
    lastPos = node->position;
    lastTag = node->tag;
    mayBeExpr = expr;
    mayBeType = type;
    return node;
}

namespace {

// The parser hands class bodies and method bodies over as blocks it made through these actions.
BlockNode* asBlock(TreeNode* t) {
    // static_cast does not look at the object, so the tag is tested first. Null passes through for
    // a declaration without a body.
    CompilerUtil::check(t == nullptr || t->tag == TreeTags::kBlock);
    return static_cast<BlockNode*>(t);
}

}  // namespace

TreeNode* TreeBuildingActions::newArrayInit(int pos, ObjectBuffer* elements, TreeNode* arrayType) {
    return made(new ArrayInitNode(pos, takeTrees(elements), arrayType), true, false);
}

TreeNode* TreeBuildingActions::newCall(int pos, TreeNode* method, ObjectBuffer* args) {
    return made(new MethodCallNode(pos, method, takeTrees(args)), true, false);
}

TreeNode* TreeBuildingActions::newAssign(int pos, int tag, TreeNode* target, TreeNode* value) {
    return made(new AssignNode(pos, tag, target, value), true, false);
}

TreeNode* TreeBuildingActions::newBinary(int pos, int tag, TreeNode* lhs, TreeNode* rhs) {
    return made(new BinaryOpNode(pos, tag, lhs, rhs), true, false);
}

// The end position is left to initWithEnd; newBlockSpan is for a caller that knows it.
TreeNode* TreeBuildingActions::newBlock(int pos, ObjectBuffer* stats) {
    return made(BlockNode::initWithEnd(pos, takeTrees(stats)), false, false);
}

TreeNode* TreeBuildingActions::newBlockSpan(int pos, int endPos, ObjectBuffer* stats, int flags) {
    BlockNode* block = new BlockNode(pos, endPos, takeTrees(stats));
    // Set after construction, as the flags are not among the constructor's arguments.
    block->flags = flags;
    return made(block, false, false);
}

TreeNode* TreeBuildingActions::newBreak(int pos, Name* label) {
    return made(new BreakNode(pos, label), false, false);
}

TreeNode* TreeBuildingActions::newCase(int pos, TreeNode* label, ObjectBuffer* stats) {
    return made(new CaseLabelNode(pos, label, takeTrees(stats)), false, false);
}

TreeNode* TreeBuildingActions::newClassDecl(int pos, Name* name, int mods, TreeNode* extending,
                                            ObjectBuffer* implementing, TreeNode* body) {
    // A null list of interfaces becomes an empty vector, so the node does not have to tell the two
    // apart.
    return made(
        new ClassDeclNode(pos, mods, name, extending, takeTrees(implementing), asBlock(body)),
        false, false);
}

TreeNode* TreeBuildingActions::newIf(int pos, int tag, TreeNode* cond, TreeNode* thenPart,
                                     TreeNode* elsePart) {
    // One node class serves both the if statement and the ?: operator. Only the kConditional tag
    // yields a value, so only then is the expression fact set.
    return made(new IfNode(pos, tag, cond, thenPart, elsePart), tag == TreeTags::kConditional,
                false);
}

TreeNode* TreeBuildingActions::newContinue(int pos, Name* label) {
    return made(new ContinueNode(pos, label), false, false);
}

TreeNode* TreeBuildingActions::newDoWhile(int pos, TreeNode* body, TreeNode* cond) {
    return made(new DoWhileNode(pos, body, cond), false, false);
}

// The wrapped expression has usually just set the expression fact; making the statement clears it,
// so the parser no longer sees an expression as the last construct.
TreeNode* TreeBuildingActions::newExprStatement(int pos, TreeNode* expr) {
    return made(new ExprStatementNode(pos, expr), false, false);
}

TreeNode* TreeBuildingActions::newFor(int pos, ObjectBuffer* init, TreeNode* cond,
                                      ObjectBuffer* step, TreeNode* body) {
    // The two takeTrees calls may run in either order and share one scratch array. That works
    // because each copies its result out before it returns. Null lists, as for a header with empty
    // parts, give empty vectors.
    return made(new ForNode(pos, takeTrees(init), cond, takeTrees(step), body), false, false);
}

TreeNode* TreeBuildingActions::newMethodDecl(int pos, int tag, Name* name, int mods,
                                             TreeNode* resultType, ObjectBuffer* params,
                                             ObjectBuffer* thrown, TreeNode* body) {
    // Parameters must be nodes from newVarDecl, since their list is cast to VarDeclNode without a
    // check; the thrown list stays plain TreeNode.
    MethodDeclNode* m =
        made(new MethodDeclNode(pos, tag, mods, name, takeTrees<VarDeclNode>(params), resultType,
                                takeTrees(thrown), body),
             false, false);
    // A catch clause counts as a method declaration for the parser.
    if (lastTag == TreeTags::kCatch) lastTag = TreeTags::kMethodDecl;
    // Only the recorded lastTag was changed for a catch clause; the node's own tag is not touched
    // here.
    return m;
}

TreeNode* TreeBuildingActions::newIdent(int pos, Name* name) {
    // A bare name may turn out to be a variable or a type, so both facts hold until a later
    // construct narrows them.
    return made(new IdentifierNode(pos, name), true, true);
}

TreeNode* TreeBuildingActions::newImport(int pos, TreeNode* qualid) {
    // The qualified name made before this may have left both facts set; an import is neither
    // expression nor type, so they are cleared.
    return made(new ImportNode(pos, qualid), false, false);
}

TreeNode* TreeBuildingActions::newLabelled(int pos, Name* label, TreeNode* body) {
    return made(new LabelNode(pos, label, body), false, false);
}

TreeNode* TreeBuildingActions::newLiteral(int pos, int tag, Type* value) {
    return made(new LiteralNode(pos, tag, value), true, false);
}

TreeNode* TreeBuildingActions::newInstance(int pos, TreeNode* outer, TreeNode* clazz,
                                           ObjectBuffer* args, TreeNode* classBody) {
    // Null means an instance creation without a class body. Otherwise the tag has to prove the
    // cast to ClassDeclNode below.
    CompilerUtil::check(classBody == nullptr || classBody->tag == TreeTags::kClassDecl);
    return made(new NewInstanceNode(pos, outer, clazz, takeTrees(args),
                                    static_cast<ClassDeclNode*>(classBody)),
                true, false);
}

TreeNode* TreeBuildingActions::newArray(int pos, TreeNode* elemType, ObjectBuffer* dims) {
    return made(new NewArrayNode(pos, elemType, takeTrees(dims)), true, false);
}

TreeNode* TreeBuildingActions::newPackage(int pos, TreeNode* qualid) {
    return made(new PackageNode(pos, qualid), false, false);
}

TreeNode* TreeBuildingActions::newReturn(int pos, TreeNode* expr) {
    return made(new ReturnNode(pos, expr), false, false);
}

TreeNode* TreeBuildingActions::newSelect(int pos, TreeNode* qualifier, Name* name) {
    // A selection keeps the qualifier's facts: a.b is a type when a may be one.
    return made(new SelectNode(pos, qualifier, name), mayBeExpr, mayBeType);
}

TreeNode* TreeBuildingActions::newThisOrSuper(int pos, int tag, TreeNode* qualifier) {
    // Unlike newSelect this does not carry over the qualifier's facts: Outer.this is a value
    // although Outer may name a type.
    return made(new ThisSuperNode(pos, tag, qualifier), true, false);
}

TreeNode* TreeBuildingActions::newIndex(int pos, TreeNode* indexed, TreeNode* index) {
    // Keeps the array's expression fact; never a type.
    return made(new ArrayIndexNode(pos, indexed, index), mayBeExpr, false);
}

TreeNode* TreeBuildingActions::newSwitch(int pos, TreeNode* selector, ObjectBuffer* cases) {
    // The list may hold only nodes from newCase, because its items are cast to CaseLabelNode
    // unchecked.
    return made(new SwitchNode(pos, selector, takeTrees<CaseLabelNode>(cases)), false, false);
}

TreeNode* TreeBuildingActions::newSynchronized(int pos, TreeNode* lock, TreeNode* body) {
    return made(new SynchronizedNode(pos, lock, body), false, false);
}

TreeNode* TreeBuildingActions::newThrow(int pos, TreeNode* expr) {
    return made(new ThrowNode(pos, expr), false, false);
}

TreeNode* TreeBuildingActions::newTry(int pos, TreeNode* body, ObjectBuffer* catchers,
                                      TreeNode* finalizer) {
    // Catch clauses arrive as nodes made by newMethodDecl, which is why the list is taken as
    // MethodDeclNode.
    return made(new TryNode(pos, body, takeTrees<MethodDeclNode>(catchers), finalizer), false,
                false);
}

TreeNode* TreeBuildingActions::newTypeIdent(int pos, Name* name) {
    // For names already known to be types; newIdent leaves the question open.
    return made(new TypeIdentNode(pos, name), false, true);
}

TreeNode* TreeBuildingActions::newTypeTest(int pos, int tag, TreeNode* expr, TreeNode* clazz) {
    return made(new TypeTestNode(pos, tag, expr, clazz), true, false);
}

TreeNode* TreeBuildingActions::newUnary(int pos, int tag, TreeNode* operand) {
    return made(new UnaryOpNode(pos, tag, operand), true, false);
}

TreeNode* TreeBuildingActions::newArrayType(int pos, TreeNode* elemType) {
    // The element may have been an identifier that could also be an expression; with the brackets
    // only a type remains possible.
    return made(new ArrayTypeNode(pos, elemType), false, true);
}

TreeNode* TreeBuildingActions::newVarDecl(int pos, Name* name, int mods, TreeNode* varType,
                                          TreeNode* init) {
    // Also makes the parameters that newMethodDecl takes, so the node class must stay the one
    // named in its cast.
    return made(new VarDeclNode(pos, mods, name, varType, init), false, false);
}

TreeNode* TreeBuildingActions::newWhile(int pos, TreeNode* cond, TreeNode* body) {
    // Condition first, the reverse of newDoWhile. Both arguments are TreeNode pointers, so the
    // compiler would not notice a swap.
    return made(new WhileNode(pos, cond, body), false, false);
}

// Starts a list that append fills and a later node-making call drains through takeTrees.
ObjectBuffer* TreeBuildingActions::newList() {
    return ObjectBuffer::take();
}

void TreeBuildingActions::append(ObjectBuffer* list, TreeNode* tree) {
    list->add(tree);
}

TreeNode* TreeBuildingActions::singleElement(ObjectBuffer* list) {
    // Only looks at the list and does not drain it, so the list can still go to a node afterwards.
    // Empty and longer lists both give null. Unlike takeTrees, it needs a list that is not null.
    return list->count == 1 ? static_cast<TreeNode*>(list->items[0]) : nullptr;
}

// Gives the value that newLiteral later wraps in a node. As made is not involved, the last-node
// facts still describe the construct before the literal.
Type* TreeBuildingActions::stringConstant(int tag, const std::u16string& text) {
    return StringConstantType::of(tag, text);
}

Type* TreeBuildingActions::intConstant(int tag, int32_t value) {
    return IntConstantType::of(tag, value);
}

Type* TreeBuildingActions::longConstant(int tag, int64_t value) {
    return LongConstantType::of(tag, value);
}

Type* TreeBuildingActions::floatConstant(int tag, float value) {
    return FloatConstantType::of(tag, value);
}

Type* TreeBuildingActions::doubleConstant(int tag, double value) {
    return DoubleConstantType::of(tag, value);
}

// The template's body is in this source file, so this instantiation provides the TreeNode version
// to other files that call it.
template std::vector<TreeNode*> TreeBuildingActions::takeTrees<TreeNode>(ObjectBuffer*);

}  // namespace kavo
