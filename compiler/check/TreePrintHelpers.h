// TreePrintHelpers: the source-tree printer's indentation and parenthesis rule, and its output.
#pragma once

#include <string>
#include <string_view>

namespace kavo {

class Name;

class TreePrintHelpers {
  public:
    // Current indentation in spaces (shared with TreeNode::printStatements); 0 at start.
    static int& level;
    static int step;  // 3

    static void printIndent();
    static void indent() { level += step; }
    static void outdent() { level -= step; }
    // "(" / ")" when the node's own precedence is below the context's.
    static void openParen(int context, int own);
    static void closeParen(int context, int own);

    // Text written to standard output.
    static void print(std::string_view bytes);
    static void print(const std::u16string& text);
    static void print(const Name* name);
    // The fixed texts of statements, written through the installed reporter's print.
    static void printFixed(std::string_view bytes);
};

}  // namespace kavo
