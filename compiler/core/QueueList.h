// QueueList: first-in-first-out list of objects (the compile driver's phase queues).
#pragma once

#include "ListNode.h"

namespace kavo {

class QueueList {
  public:
    ListNode* head = nullptr;
    ListNode* tail = nullptr;

    QueueList() = default;
    QueueList(const QueueList&) = delete;
    QueueList& operator=(const QueueList&) = delete;
    ~QueueList();

    bool isEmpty() const { return head == nullptr; }
    int size() const { return ListNode::length(head); }
    void append(void* value);
    // The head's value; the queue must not be empty.
    void* first() const { return head->value; }
    void removeFirst();
    // The head's value, removed from the queue.
    void* take();
};

}  // namespace kavo
