// NodeStack: push, pop and top on the list of cells.
#include "NodeStack.h"

#include "CompilerFault.h"

namespace kavo {

// Frees the cells but not the values, which are untyped pointers. head_ is the top, so push and
// pop touch only the first cell.
NodeStack::~NodeStack() {
    while (head_) {
        ListNode* next = head_->next;
        delete head_;
        head_ = next;
    }
}

void NodeStack::push(void* value) {
    head_ = new ListNode(value, head_);
    ++count_;
}

void* NodeStack::pop() {
    if (!head_) throw CompilerFault("assertion failed");
    ListNode* cell = head_;
    // The value and the link must be read before the cell is deleted.
    void* value = cell->value;
    head_ = cell->next;
    delete cell;
    --count_;
    return value;
}

void* NodeStack::top() const {
    if (!head_) throw CompilerFault("assertion failed");
    return head_->value;
}

}  // namespace kavo
