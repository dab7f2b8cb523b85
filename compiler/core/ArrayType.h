// ArrayType: the unique type of arrays of one element type.
#pragma once

#include "Type.h"

namespace kavo {

class ArrayType : public Type {
  public:
    static constexpr int kBuckets = 512;

    Type* element;
    ArrayType* next = nullptr;

    ArrayType(Type* element, int32_t hash);
    // Unique per element type (compared by identity).
    static ArrayType* of(Type* element);

    bool matches(Type* element) const { return this->element == element; }
    bool subtype(Type* t) override;
    Type* elementType() const override { return element; }
    std::string typeSig() const override;
    std::u16string toString() const override;
};

}  // namespace kavo
