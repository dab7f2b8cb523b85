// FullNameEnumerator: the class entries of a kept constant pool with one full name and kind.
#pragma once

#include "Enumerators.h"

namespace kavo {

class ConstantPoolBuilder;
class Name;
class Symbol;

// Walks the pool's class scope under the text after the name's last "." and yields a ScopeEntry
// for each entry whose origin has the kind and the full name. The pool's reference lists must be
// built (ConstantPoolBuilder::buildReferences).
class FullNameEnumerator : public Enumeration {
  public:
    FullNameEnumerator(ConstantPoolBuilder* pool, Name* fullName, int kind);
    bool hasMoreElements() override { return next_ != nullptr; }
    void* nextElement() override;

  private:
    void advanceFrom(Symbol* entry);
    ConstantPoolBuilder* pool_;
    Name* fullName_;
    int kind_;
    Symbol* next_ = nullptr;
};

}  // namespace kavo
