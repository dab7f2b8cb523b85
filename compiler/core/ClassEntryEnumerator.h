// ClassEntryEnumerator: the symbol entries of a kept constant pool, each with its reference list.
#pragma once

#include <cstdint>

#include "Enumerators.h"

namespace kavo {

class ConstantPoolBuilder;

// Yields a ScopeEntry for every pool entry from index 1 up that is a symbol.
class ClassEntryEnumerator : public Enumeration {
  public:
    explicit ClassEntryEnumerator(ConstantPoolBuilder* pool);
    bool hasMoreElements() override;
    void* nextElement() override;

  private:
    void skipToSymbol();
    ConstantPoolBuilder* pool_;
    int32_t index_ = 1;
};

}  // namespace kavo
