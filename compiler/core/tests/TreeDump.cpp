// TreeDump: nested text of syntax trees, one case per node class.
#include "TreeDump.h"

#include <sstream>

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "ArrayTypeNode.h"
#include "AssignNode.h"
#include "BinaryOpNode.h"
#include "BlockNode.h"
#include "BreakNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "ContinueNode.h"
#include "DoWhileNode.h"
#include "ExprStatementNode.h"
#include "ForNode.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "ImportNode.h"
#include "JavaNumbers.h"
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
#include "SynchronizedNode.h"
#include "ThisSuperNode.h"
#include "ThrowNode.h"
#include "TryNode.h"
#include "TypeIdentNode.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "WhileNode.h"

namespace kavo::test {

namespace {

std::string name(const Name* n) {
    return n == nullptr ? "-" : n->str();
}

std::string ascii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

std::string mods(int m) {
    if (m == 0) return "";
    std::ostringstream s;
    s << "#" << std::hex << m << " ";
    return s.str();
}

std::string unaryText(int tag) {
    switch (tag) {
        case TreeTags::kPos:
            return "pos";
        case TreeTags::kNeg:
            return "neg";
        case TreeTags::kNot:
            return "!";
        case TreeTags::kCompl:
            return "~";
        case TreeTags::kPreInc:
            return "++";
        case TreeTags::kPreDec:
            return "--";
        case TreeTags::kPostInc:
            return "post++";
        default:
            return "post--";
    }
}

class Dumper {
  public:
    std::string out;

    void tree(const TreeNode* t) {
        if (t == nullptr) {
            out += "-";
            return;
        }
        if (t->tag == TreeTags::kError && dynamic_cast<const SymbolNode*>(t) == nullptr) {
            out += "<error>";
            return;
        }
        node(t);
    }

    template <typename T>
    void list(const std::vector<T*>& trees) {
        out += "(";
        for (size_t i = 0; i < trees.size(); ++i) {
            if (i) out += " ";
            tree(trees[i]);
        }
        out += ")";
    }

    template <typename T>
    void items(const std::vector<T*>& trees) {
        for (const T* t : trees) {
            out += " ";
            tree(t);
        }
    }

    void open(const std::string& head) { out += "(" + head; }
    void part(const TreeNode* t) {
        out += " ";
        tree(t);
    }

    void node(const TreeNode* t) {
        using namespace TreeTags;
        if (auto* n = dynamic_cast<const TypeIdentNode*>(t)) {
            out += t->tag == kError ? "<error>" : name(n->name);
        } else if (auto* n = dynamic_cast<const IdentifierNode*>(t)) {
            out += t->tag == kError ? "<error>" : name(n->name);
        } else if (auto* n = dynamic_cast<const SelectNode*>(t)) {
            open(".");
            part(n->selected);
            out += ' ';
            out += t->tag == kError ? "<error>" : name(n->name);
            out += ')';
        } else if (auto* n = dynamic_cast<const LiteralNode*>(t)) {
            literal(n);
        } else if (auto* n = dynamic_cast<const BinaryOpNode*>(t)) {
            open(operatorText(t->tag));
            part(n->lhs);
            part(n->rhs);
            out += ")";
        } else if (auto* n = dynamic_cast<const UnaryOpNode*>(t)) {
            open(unaryText(t->tag));
            part(n->operand);
            out += ")";
        } else if (auto* n = dynamic_cast<const AssignNode*>(t)) {
            open(operatorText(t->tag));
            part(n->lhs);
            part(n->rhs);
            out += ")";
        } else if (auto* n = dynamic_cast<const TypeTestNode*>(t)) {
            if (t->tag == kCast) {
                open("cast");
                part(n->clazz);
                part(n->expr);
            } else {
                open("instanceof");
                part(n->expr);
                part(n->clazz);
            }
            out += ")";
        } else if (auto* n = dynamic_cast<const IfNode*>(t)) {
            open(t->tag == kConditional ? "?" : "if");
            part(n->cond);
            part(n->thenPart);
            if (t->tag == kConditional || n->elsePart) part(n->elsePart);
            out += ")";
        } else if (auto* n = dynamic_cast<const MethodCallNode*>(t)) {
            open("call");
            part(n->method);
            items(n->args);
            out += ")";
        } else if (auto* n = dynamic_cast<const ArrayIndexNode*>(t)) {
            open("[]");
            part(n->indexed);
            part(n->index);
            out += ")";
        } else if (auto* n = dynamic_cast<const ArrayTypeNode*>(t)) {
            tree(n->elemType);
            out += "[]";
        } else if (auto* n = dynamic_cast<const ThisSuperNode*>(t)) {
            const char* word = t->tag == kThis ? "this" : "super";
            if (n->qualifier) {
                open(word);
                part(n->qualifier);
                out += ")";
            } else {
                out += word;
            }
        } else if (auto* n = dynamic_cast<const NewInstanceNode*>(t)) {
            open("new");
            if (n->outer) {
                out += " outer=";
                tree(n->outer);
            }
            part(n->clazz);
            items(n->args);
            if (n->classBody) part(n->classBody);
            out += ")";
        } else if (auto* n = dynamic_cast<const NewArrayNode*>(t)) {
            open("new-array");
            part(n->elemType);
            items(n->dims);
            out += ")";
        } else if (auto* n = dynamic_cast<const ArrayInitNode*>(t)) {
            open("array-init");
            if (n->arrayType) part(n->arrayType);
            out += " ";
            list(n->elems);
            out += ")";
        } else {
            statement(t);
        }
    }

    void literal(const LiteralNode* n) {
        using namespace TreeTags;
        auto* c = static_cast<PrimitiveType*>(n->value);
        switch (n->tag) {
            case kIntLiteral:
                out += std::to_string(c->intValue());
                break;
            case kLongLiteral:
                out += std::to_string(c->longValue()) + "L";
                break;
            case kFloatLiteral:
                out += JavaNumbers::floatAscii(c->floatValue()) + "F";
                break;
            case kDoubleLiteral:
                out += JavaNumbers::doubleAscii(c->doubleValue()) + "D";
                break;
            case kCharLiteral:
                out += '\'';
                out += ascii(std::u16string(1, static_cast<char16_t>(c->intValue())));
                out += '\'';
                break;
            default:
                out += '"';
                out += ascii(c->stringValue());
                out += '"';
        }
    }

    void statement(const TreeNode* t) {
        using namespace TreeTags;
        if (auto* n = dynamic_cast<const ClassDeclNode*>(t)) {
            open((n->mods & 0x200) ? "interface " : "class ");
            out += mods(n->mods) + name(n->name);
            if (n->extending) {
                out += " extends ";
                tree(n->extending);
            }
            if (!n->implementing.empty()) {
                out += " implements ";
                list(n->implementing);
            }
            items(n->body->stats);
            out += ")";
        } else if (auto* n = dynamic_cast<const MethodDeclNode*>(t)) {
            if (t->tag == kCatch) {
                open("catch");
            } else {
                open("method ");
                out += mods(n->mods) + name(n->name);
                part(n->resultType);
            }
            out += " ";
            list(n->params);
            if (!n->thrown.empty()) {
                out += " throws ";
                list(n->thrown);
            }
            part(n->body);
            out += ")";
        } else if (auto* n = dynamic_cast<const VarDeclNode*>(t)) {
            open("var ");
            out += mods(n->mods) + name(n->name);
            part(n->varType);
            if (n->init) part(n->init);
            out += ")";
        } else if (auto* n = dynamic_cast<const BlockNode*>(t)) {
            open(n->flags & 8 ? "static-block" : "block");
            items(n->stats);
            out += ")";
        } else if (auto* n = dynamic_cast<const ExprStatementNode*>(t)) {
            open("exec");
            part(n->expr);
            out += ")";
        } else if (auto* n = dynamic_cast<const WhileNode*>(t)) {
            open("while");
            part(n->cond);
            part(n->body);
            out += ")";
        } else if (auto* n = dynamic_cast<const DoWhileNode*>(t)) {
            open("do");
            part(n->body);
            part(n->cond);
            out += ")";
        } else if (auto* n = dynamic_cast<const ForNode*>(t)) {
            open("for ");
            list(n->init);
            part(n->cond);
            out += " ";
            list(n->step);
            part(n->body);
            out += ")";
        } else if (auto* n = dynamic_cast<const LabelNode*>(t)) {
            open("label " + name(n->label));
            part(n->body);
            out += ")";
        } else if (auto* n = dynamic_cast<const SwitchNode*>(t)) {
            open("switch");
            part(n->selector);
            items(n->cases);
            out += ")";
        } else if (auto* n = dynamic_cast<const CaseLabelNode*>(t)) {
            if (n->label) {
                open("case");
                part(n->label);
            } else {
                open("default");
            }
            items(n->stats);
            out += ")";
        } else if (auto* n = dynamic_cast<const SynchronizedNode*>(t)) {
            open("synchronized");
            part(n->lock);
            part(n->body);
            out += ")";
        } else if (auto* n = dynamic_cast<const TryNode*>(t)) {
            open("try");
            part(n->body);
            items(n->catchers);
            if (n->finalizer) {
                out += " (finally";
                part(n->finalizer);
                out += ")";
            }
            out += ")";
        } else if (auto* n = dynamic_cast<const ReturnNode*>(t)) {
            open("return");
            if (n->expr) part(n->expr);
            out += ")";
        } else if (auto* n = dynamic_cast<const ThrowNode*>(t)) {
            open("throw");
            part(n->expr);
            out += ")";
        } else if (auto* n = dynamic_cast<const BreakNode*>(t)) {
            open("break");
            if (n->label) out += " " + name(n->label);
            out += ")";
        } else if (auto* n = dynamic_cast<const ContinueNode*>(t)) {
            open("continue");
            if (n->label) out += " " + name(n->label);
            out += ")";
        } else if (auto* n = dynamic_cast<const PackageNode*>(t)) {
            open("package");
            part(n->qualid);
            out += ")";
        } else if (auto* n = dynamic_cast<const ImportNode*>(t)) {
            open("import");
            part(n->qualid);
            out += ")";
        } else {
            out += "<tag " + std::to_string(t->tag) + ">";
        }
    }
};

}  // namespace

std::string dumpTree(const TreeNode* tree) {
    Dumper d;
    d.tree(tree);
    return d.out;
}

}  // namespace kavo::test
