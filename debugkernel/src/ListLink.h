// Intrusive ring list of kernel objects: ListLink base, RingList and its removal-safe iterator.
#pragma once

namespace dbk {

// Base of every object that lives in a kernel list.
class ListLink {
  public:
    virtual ~ListLink() = default;
    ListLink* link = nullptr;  // next element; the last element links to the first
};

// One word: the last element, whose link points to the first; null when empty.
class RingList {
  public:
    bool empty() const { return last_ == nullptr; }
    ListLink* first() const { return last_ ? last_->link : nullptr; }
    ListLink* last() const { return last_; }
    // The new element becomes the last.
    void append(ListLink* e);
    // Unlinks e; answers true when it was in the list.
    bool remove(ListLink* e);
    // Element after e, or null when e is the last.
    ListLink* after(const ListLink* e) const { return e == last_ ? nullptr : e->link; }
    int count() const;

  private:
    ListLink* last_ = nullptr;
};

// Walks a ring list; the element after the current one is taken before the caller sees the
// current one, so the caller may remove (and delete) the current element.
class ListIter {
  public:
    explicit ListIter(const RingList& list) : list_(list), cur_(nullptr), next_(list.first()) {}
    // Next element or null at the end.
    ListLink* next() {
        cur_ = next_;
        next_ = cur_ ? list_.after(cur_) : nullptr;
        return cur_;
    }

  private:
    const RingList& list_;
    ListLink* cur_;
    ListLink* next_;
};

// Typed view of a ring list whose elements are all T (T derives from ListLink).
template <class T>
class TypedList : public RingList {
  public:
    T* first() const { return static_cast<T*>(RingList::first()); }
    class iterator {
      public:
        iterator(const RingList* l, ListLink* c) : list_(l), cur_(c) {
            next_ = c ? l->after(c) : nullptr;
        }
        T* operator*() const { return static_cast<T*>(cur_); }
        iterator& operator++() {
            cur_ = next_;
            next_ = cur_ ? list_->after(cur_) : nullptr;
            return *this;
        }
        bool operator!=(const iterator& o) const { return cur_ != o.cur_; }

      private:
        const RingList* list_;
        ListLink* cur_;
        ListLink* next_;
    };
    iterator begin() const { return iterator(this, RingList::first()); }
    iterator end() const { return iterator(this, nullptr); }
    // Removes and deletes every element.
    void deleteAll() {
        while (ListLink* e = RingList::first()) {
            remove(e);
            delete static_cast<T*>(e);
        }
    }
};

}  // namespace dbk
