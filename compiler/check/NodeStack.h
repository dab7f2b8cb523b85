// NodeStack: a stack of objects kept on a linked list of ListNode cells.
#pragma once

#include "ListNode.h"
#include "RunArena.h"

namespace kavo {

class NodeStack {
  public:
    KAVO_RUN_LIFETIME

    NodeStack() = default;
    NodeStack(const NodeStack&) = delete;
    NodeStack& operator=(const NodeStack&) = delete;
    ~NodeStack();

    int size() const { return count_; }
    void push(void* value);
    // Popping or reading an empty stack is a caller error (CompilerFault).
    void* pop();
    void* top() const;

  private:
    ListNode* head_ = nullptr;
    int count_ = 0;
};

}  // namespace kavo
