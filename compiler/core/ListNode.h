// ListNode: one cell of a singly linked list of objects (the node of QueueList).
#pragma once

namespace kavo {

struct ListNode {
    void* value;
    ListNode* next;

    ListNode(void* v, ListNode* n) : value(v), next(n) {}

    // The number of nodes in the chain starting at `chain`.
    static int length(const ListNode* chain) {
        int n = 0;
        for (; chain; chain = chain->next) ++n;
        return n;
    }
};

}  // namespace kavo
