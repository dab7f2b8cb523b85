// TreePrintHelpers: indentation, parentheses and output of the source-tree printer.
#include "TreePrintHelpers.h"

#include "Console.h"
#include "Diagnostics.h"
#include "Name.h"
#include "TreeNode.h"

namespace kavo {

// Tracks the printer's indentation and puts parentheses around a node that binds looser than its
// context. The level is a reference to TreeNode::indentation, so a change through either name
// shows in both.
int& TreePrintHelpers::level = TreeNode::indentation;
int TreePrintHelpers::step = 3;

void TreePrintHelpers::printIndent() {
    Console::print(std::string(static_cast<size_t>(level > 0 ? level : 0), ' '));
}

void TreePrintHelpers::openParen(int context, int own) {
    // Equal precedence prints nothing; closeParen repeats this test, so both calls need the same
    // two values to stay balanced.
    if (own < context) Console::print("(");
}

void TreePrintHelpers::closeParen(int context, int own) {
    if (own < context) Console::print(")");
}

void TreePrintHelpers::print(std::string_view bytes) {
    Console::print(bytes);
}

void TreePrintHelpers::print(const std::u16string& text) {
    Console::print(Console::toBytes(text));
}

void TreePrintHelpers::print(const Name* name) {
    Console::print(name ? Console::toBytes(name->toString()) : std::string("null"));
}

void TreePrintHelpers::printFixed(std::string_view bytes) {
    Diagnostics::print(bytes);
}

}  // namespace kavo
