// QueueList: first-in-first-out list of objects.
#include "QueueList.h"

namespace kavo {

// Links nodes in at the tail and unlinks them at the head, so neither step walks the list; removal
// needs a non-empty queue.
QueueList::~QueueList() {
    while (head) removeFirst();
}

void QueueList::append(void* value) {
    ListNode* node = new ListNode(value, nullptr);
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

void QueueList::removeFirst() {
    ListNode* old = head;
    head = head->next;
    // Otherwise the next append would write through the deleted node.
    if (!head) tail = nullptr;
    delete old;
}

void* QueueList::take() {
    void* v = head->value;
    removeFirst();
    return v;
}

}  // namespace kavo
