// TreePositionFinder: the symbol that a checked tree names at a source position.
#pragma once

#include <vector>

namespace kavo {

class Symbol;
class TreeNode;

class TreePositionFinder {
  public:
    // The symbol of the identifier or selection name covering the packed position
    // (line << 10 | column), searched through the tree's parts; null when none covers it.
    static Symbol* findTreeAt(TreeNode* tree, int pos);
    // The same over an array of trees: each element is searched only when the position falls
    // into its stretch of the source (from its position to the next element's).
    static Symbol* findTreeAt(const std::vector<TreeNode*>& trees, int pos);

    template <typename T>
    static Symbol* findInArray(const std::vector<T*>& trees, int pos) {
        return findTreeAt(std::vector<TreeNode*>(trees.begin(), trees.end()), pos);
    }
};

}  // namespace kavo
