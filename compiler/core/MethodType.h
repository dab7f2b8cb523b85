// MethodType: the unique type of a method (argument types, result type, thrown types).
#pragma once

#include <vector>

#include "Type.h"

namespace kavo {

class MethodType : public Type {
  public:
    static constexpr int kBuckets = 2048;

    std::vector<Type*> args;
    Type* result;
    TypeList* thrown;
    MethodType* next = nullptr;

    MethodType(std::vector<Type*> args, Type* result, TypeList* thrown, int32_t bucket);
    // Unique per (arguments, result, thrown list), all compared by identity.
    static MethodType* of(const std::vector<Type*>& args, Type* result, TypeList* thrown);

    bool matches(const std::vector<Type*>& args, Type* result, TypeList* thrown) const;
    bool subtype(Type* t) override;
    const std::vector<Type*>* argTypes() const override { return &args; }
    Type* resultType() const override { return result; }
    TypeList* thrownTypes() const override { return thrown; }
    std::string typeSig() const override;
    std::u16string toString() const override;
    // "(" + the arguments joined by ", " + ")".
    std::u16string argsText() const;
};

}  // namespace kavo
