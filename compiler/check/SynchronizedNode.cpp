// SynchronizedNode: construction with its empty finalizer block.
#include "SynchronizedNode.h"

#include "BlockNode.h"

namespace kavo {

SynchronizedNode::SynchronizedNode(int position, TreeNode* lock, TreeNode* body)
    : TryNode(position, TreeTags::kSynchronized, body, {}, new BlockNode(position, position, {})),
      lock(lock) {}

}  // namespace kavo
