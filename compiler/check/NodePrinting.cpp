// NodePrinting: every syntax-tree node's printPrec, the source-like text of -printtree.
#include <string>
#include <vector>

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "ArrayTypeNode.h"
#include "AssignNode.h"
#include "BinaryOpNode.h"
#include "BlockNode.h"
#include "BreakNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "Console.h"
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
#include "Name.h"
#include "NewArrayNode.h"
#include "NewInstanceNode.h"
#include "PackageNode.h"
#include "PrimitiveType.h"
#include "ReturnNode.h"
#include "SelectNode.h"
#include "SwitchNode.h"
#include "Symbol.h"
#include "SynchronizedNode.h"
#include "ThisSuperNode.h"
#include "ThrowNode.h"
#include "TreePrintHelpers.h"
#include "TryNode.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "WhileNode.h"

namespace kavo {

using P = TreePrintHelpers;
using namespace TreeTags;

namespace {

// Precedences of the printer (higher binds tighter).
constexpr int kStatementLevel = -3;  // statements and assignments
// One step above kStatementLevel, so an assignment used as an operand of another gets parentheses:
// level -3 in a context of -2 prints a = (b = c), while a conditional at -1 needs none.
constexpr int kAssignOperand = -2;
constexpr int kConditionalLevel = -1;
constexpr int kRelationalLevel = 6;
constexpr int kPrefixLevel = 10;   // prefix operators, casts, instanceof, creations
constexpr int kPostfixLevel = 11;  // postfix operators, qualifiers

// A vector of derived node pointers does not convert to a vector of TreeNode pointers, so
// printList needs this copy. Only the pointers are copied; the nodes stay shared.
template <typename T>
std::vector<TreeNode*> trees(const std::vector<T*>& nodes) {
    return std::vector<TreeNode*>(nodes.begin(), nodes.end());
}

void printModifiers(int flags) {
    P::print(Symbol::flagNames(flags));
}

}  // namespace

// Declarations.

void ClassDeclNode::printPrec(int) {
    if (mods & SymbolFlags::kInterface) {
        // The interface bit is masked out because the keyword is written separately on the next
        // line.
        printModifiers(mods & ~SymbolFlags::kInterface);
        P::print("interface ");
        P::print(name);
        // An interface keeps its superinterfaces in implementing, the list a class uses for its
        // implements clause, so here they follow "extends".
        if (!implementing.empty()) {
            P::print(" extends ");
            printList(implementing);
        }
    } else {
        printModifiers(mods);
        P::print("class ");
        P::print(name);
        if (extending) {
            P::print(" extends ");
            extending->print();
        }
        if (!implementing.empty()) {
            P::print(" implements ");
            printList(implementing);
        }
    }
    P::print(" ");
    body->print();
}

void MethodDeclNode::printPrec(int) {
    printModifiers(mods);
    // The result type may be null; the space before the name is written either way.
    if (resultType) resultType->print();
    P::print(" ");
    P::print(name);
    P::print("(");
    printList(trees(params));
    P::print(") ");
    printList(thrown);
    // A method without a body ends in a semicolon instead of a block.
    if (body) {
        body->print();
    } else {
        P::print(";");
    }
}

void VarDeclNode::printPrec(int) {
    printModifiers(mods);
    varType->print();
    P::print(" ");
    P::print(name);
    if (init) {
        P::print(" = ");
        init->print();
    }
}

void BlockNode::printPrec(int) {
    // The static flag on a block marks a static initializer, whose keyword has to come before the
    // brace.
    if (flags & SymbolFlags::kStatic) P::print("static ");
    P::print("{\n");
    P::indent();
    printStatements(stats);
    // Outdenting comes before printIndent so that the closing brace lines up with the line that
    // opened the block, not with the statements inside it.
    P::outdent();
    P::printIndent();
    P::print("}");
}

void PackageNode::printPrec(int) {
    P::print("package ");
    qualid->print();
}

void ImportNode::printPrec(int) {
    P::print("import ");
    qualid->print();
}

// Statements.

void ExprStatementNode::printPrec(int) {
    expr->print();
}

void SwitchNode::printPrec(int) {
    P::printFixed("switch (");
    selector->print();
    P::printFixed(") {\n");
    // The cases are printed without an extra indent: each CaseLabelNode writes its own indentation
    // at the depth of the switch and puts only its statements one level deeper.
    for (CaseLabelNode* c : cases) c->print();
    P::printIndent();
    P::printFixed("}");
}

void CaseLabelNode::printPrec(int) {
    P::printIndent();
    // A null label stands for the default case.
    if (label) {
        P::printFixed("case ");
        label->print();
    } else {
        P::printFixed("default");
    }
    P::printFixed(":\n");
    P::indent();
    printStatements(stats);
    P::outdent();
}

void SynchronizedNode::printPrec(int) {
    P::printFixed("synchronized (");
    lock->print();
    P::printFixed(") ");
    body->print();
}

void TryNode::printPrec(int) {
    P::printFixed("try ");
    body->print();
    // Each catch clause is held as a MethodDeclNode, so its parameter and block come out through
    // that node's printPrec; only the keyword is added here.
    for (MethodDeclNode* c : catchers) {
        P::printFixed(" catch");
        c->print();
    }
    if (finalizer) {
        P::printFixed(" finally ");
        finalizer->print();
    }
}

void LabelNode::printPrec(int) {
    // Labels go through Console::toBytes first because printFixed is given byte text here, whereas
    // names elsewhere go straight to print.
    P::printFixed(Console::toBytes(label->toString()));
    P::printFixed(": ");
    body->print();
}

void ThrowNode::printPrec(int) {
    P::printFixed("throw ");
    expr->print();
}

void ReturnNode::printPrec(int) {
    P::printFixed("return ");
    // A return without a value has a null expr and prints just the keyword and its space.
    if (expr) expr->print();
}

void ForNode::printPrec(int) {
    P::printFixed("for (");
    printList(init);
    P::printFixed("; ");
    // A missing condition prints nothing, but both semicolons stay, so the three parts of the
    // header remain distinguishable.
    if (cond) cond->print();
    P::printFixed("; ");
    printList(step);
    P::printFixed(") ");
    body->print();
}

void WhileNode::printPrec(int) {
    P::printFixed("while (");
    cond->print();
    P::printFixed(") ");
    body->print();
}

void DoWhileNode::printPrec(int) {
    P::printFixed("do ");
    body->print();
    P::printFixed(" while (");
    cond->print();
    P::printFixed(")");
}

void ContinueNode::printPrec(int) {
    P::printFixed("continue");
    if (label) {
        P::printFixed(" ");
        P::printFixed(Console::toBytes(label->toString()));
    }
}

void BreakNode::printPrec(int) {
    P::printFixed("break");
    if (label) {
        P::printFixed(" ");
        P::printFixed(Console::toBytes(label->toString()));
    }
}

// One node type serves both c ? a : b and the if statement, told apart by the tag. The conditional
// form needs all three parts, since it prints elsePart without a null test; the statement form may
// lack an else.
void IfNode::printPrec(int prec) {
    if (tag == kConditional) {
        // As a qualifier the conditional is printed in a context of 11, above its own -1, and so
        // comes out as (c ? a : b).f.
        P::openParen(prec, kConditionalLevel);
        cond->printPrec(kConditionalLevel);
        P::print(" ? ");
        thenPart->printPrec(kConditionalLevel);
        P::print(" : ");
        elsePart->printPrec(kConditionalLevel);
        P::closeParen(prec, kConditionalLevel);
        return;
    }
    P::printFixed("if (");
    cond->print();
    P::printFixed(") ");
    thenPart->print();
    if (elsePart) {
        P::printFixed(" else ");
        elsePart->print();
    }
}

// Expressions.

void IdentifierNode::printPrec(int) {
    P::print(name);
}

void SelectNode::printPrec(int) {
    // Qualifiers are printed at the postfix level, so anything that binds looser is wrapped: a
    // creation at level 10 in this context of 11 gives (new A()).f.
    selected->printPrec(kPostfixLevel);
    P::print(".");
    P::print(name);
}

void ThisSuperNode::printPrec(int) {
    if (qualifier) {
        qualifier->printPrec(kPostfixLevel);
        P::print(".");
    }
    P::print(tag == kThis ? "this" : "super");
}

void LiteralNode::printPrec(int) {
    // The cast is unchecked, so a literal's value must be a PrimitiveType carrying its constant.
    P::print(static_cast<PrimitiveType*>(value)->stringValue());
}

void MethodCallNode::printPrec(int) {
    method->printPrec(kPostfixLevel);
    P::print("(");
    printList(args);
    P::print(")");
}

void ArrayIndexNode::printPrec(int) {
    indexed->printPrec(kPostfixLevel);
    P::print("[");
    // The brackets already delimit the index, so it needs no context level, unlike the indexed
    // expression before them.
    index->print();
    P::print("]");
}

void ArrayTypeNode::printPrec(int) {
    // Nested array types recurse through the element first: for int[][] the inner node writes
    // int[] and this one adds the last pair.
    elemType->printPrec(kPostfixLevel);
    P::print("[]");
}

void ArrayInitNode::printPrec(int) {
    P::print("{");
    printList(elems);
    P::print("}");
}

void NewInstanceNode::printPrec(int prec) {
    P::openParen(prec, kPrefixLevel);
    if (outer) {
        outer->printPrec(kPostfixLevel);
        P::print(".");
    }
    P::print("new ");
    clazz->print();
    P::print("(");
    printList(args);
    P::print(")");
    // Only the body of the anonymous class is printed. Its declaration header is left out, because
    // the class name and arguments above already stand for it.
    if (classBody) classBody->body->print();
    P::closeParen(prec, kPrefixLevel);
}

void NewArrayNode::printPrec(int prec) {
    P::openParen(prec, kPrefixLevel);
    P::print("new ");
    elemType->printPrec(kPostfixLevel);
    P::print("[]");
    P::closeParen(prec, kPrefixLevel);
}

void UnaryOpNode::printPrec(int prec) {
    // Relies on the order of the tags: postfix operators must be numbered from kPostInc upwards
    // and prefix ones below it, or an operator prints on the wrong side of its operand.
    if (tag >= kPostInc) {
        P::openParen(prec, kPostfixLevel);
        // A prefix operand is looser (10 against 11) and gets parentheses, as in (- x) ++.
        operand->printPrec(kPostfixLevel);
        P::print(" ");
        P::print(operatorText(tag));
        P::closeParen(prec, kPostfixLevel);
    } else {
        P::openParen(prec, kPrefixLevel);
        P::print(operatorText(tag));
        // The space keeps adjacent operators apart: a minus applied to a minus prints as - - x and
        // cannot be read as a decrement.
        P::print(" ");
        operand->printPrec(kPrefixLevel);
        P::closeParen(prec, kPrefixLevel);
    }
}

void BinaryOpNode::printPrec(int prec) {
    // The level comes from the operator's tag and is also the context for both operands, so an
    // operand that binds looser than this operator is put in parentheses.
    int own = precedence(tag);
    P::openParen(prec, own);
    lhs->printPrec(own);
    P::print(" ");
    P::print(operatorText(tag));
    P::print(" ");
    rhs->printPrec(own);
    P::closeParen(prec, own);
}

void AssignNode::printPrec(int prec) {
    P::openParen(prec, kStatementLevel);
    lhs->printPrec(kAssignOperand);
    P::print(" ");
    P::print(operatorText(tag));
    P::print(" ");
    rhs->printPrec(kAssignOperand);
    P::closeParen(prec, kStatementLevel);
}

void TypeTestNode::printPrec(int prec) {
    // Casts and instanceof tests share this node and differ by tag.
    if (tag == kCast) {
        P::openParen(prec, kPrefixLevel);
        P::print("(");
        clazz->printPrec(kPostfixLevel);
        P::print(")");
        // The operand is held to the postfix level, one above the cast's own, so a nested cast is
        // wrapped: (A)((B)x).
        expr->printPrec(kPostfixLevel);
        P::closeParen(prec, kPrefixLevel);
    } else {
        // instanceof binds like the relational operators, so !(a instanceof T) keeps its
        // parentheses.
        P::openParen(prec, kRelationalLevel);
        expr->printPrec(kRelationalLevel);
        P::print(" instanceof ");
        clazz->print();
        P::closeParen(prec, kRelationalLevel);
    }
}

}  // namespace kavo
