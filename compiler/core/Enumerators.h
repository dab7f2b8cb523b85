// Enumerators: one-way walks over arrays, list chains and the same-named entries of a scope.
#pragma once

#include <vector>

#include "RunArena.h"

namespace kavo {

struct ListNode;
class Name;
class Scope;
class Symbol;

// An enumeration: nextElement answers none once nothing is left.
class Enumeration {
  public:
    KAVO_RUN_LIFETIME
    virtual ~Enumeration() = default;
    virtual bool hasMoreElements() = 0;
    virtual void* nextElement() = 0;
};

// The elements of an object array from a start index on.
class ArrayEnumerator : public Enumeration {
  public:
    explicit ArrayEnumerator(std::vector<void*> elements, size_t start = 0)
        : elements_(std::move(elements)), index_(start) {}
    bool hasMoreElements() override { return index_ < elements_.size(); }
    void* nextElement() override {
        return index_ < elements_.size() ? elements_[index_++] : nullptr;
    }

  private:
    std::vector<void*> elements_;
    size_t index_;
};

// The values of a ListNode chain in order.
class ListEnumerator : public Enumeration {
  public:
    explicit ListEnumerator(ListNode* chain) : node_(chain) {}
    bool hasMoreElements() override { return node_ != nullptr; }
    void* nextElement() override;

  private:
    ListNode* node_;
};

// The entries of one name that belong to one scope and whose origin has exactly one kind.
class ScopeNameEnumerator : public Enumeration {
  public:
    ScopeNameEnumerator(Scope* scope, Name* name, int kind);
    bool hasMoreElements() override { return next_ != nullptr; }
    void* nextElement() override;

  private:
    void advanceFrom(Symbol* entry);
    Scope* scope_;
    int kind_;
    Symbol* next_ = nullptr;
};

}  // namespace kavo
