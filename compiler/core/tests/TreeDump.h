// TreeDump: a syntax tree as nested text for tests, every node in parentheses with its parts.
#pragma once

#include <string>

namespace kavo {
class TreeNode;
}

namespace kavo::test {

// Shapes: names bare (a, int), a.b as (. a b), operators by their text ((+ a b), (neg a),
// (post++ a)), (= a b), (cast T e), (instanceof e T), (? c a b), (call m args...), ([] a i),
// T[] for array types, literals by value (1, 2L, 1.5F, 1.5D, 'c', "s"), statements and
// declarations as (keyword parts...); none is "-", an erroneous tree "<error>".
std::string dumpTree(const TreeNode* tree);

}  // namespace kavo::test
