// BinaryOpNode: attribution and code generation of binary operators.
#include "BinaryOpNode.h"

namespace kavo {

int BinaryOpNode::precedence(int tag) {
    static const int precedences[] = {0, 1, 5, 5, 6, 6, 6, 6, 2, 3, 4, 7, 7, 7, 8, 8, 9, 9, 9};
    return precedences[tag - TreeTags::kOr];
}

}  // namespace kavo
