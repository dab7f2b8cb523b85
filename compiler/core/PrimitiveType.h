// PrimitiveType and the constant types: compile-time constants as unique types carrying their
// value.
#pragma once

#include <cstdint>
#include <string>

#include "Type.h"

namespace kavo {

// Common base of the constant types; never made by itself.
class PrimitiveType : public Type {
  public:
    static constexpr int kBuckets = 1024;

    PrimitiveType* next = nullptr;  // chain link in the constant table

    // Registers the constant at the head of `bucket`'s chain of the constant table.
    PrimitiveType(int tag, int bucket);
    // No registration.
    explicit PrimitiveType(int tag);

    bool isPrimitive() const override { return true; }
    Type* constantAs(int tag) override;

    virtual int32_t intValue() const { return 0; }
    virtual int64_t longValue() const { return 0; }
    virtual float floatValue() const { return 0; }
    virtual double doubleValue() const { return 0; }
    virtual std::u16string stringValue() const { return u""; }

    // The head of a chain of the constant table (shared by int, long, float and double constants).
    static PrimitiveType* chain(int bucket);
    // The symbol of the basic type of a tag (none before the environment exists).
    static ClassSymbol* basicSymbol(int tag);
};

class IntConstantType : public PrimitiveType {
  public:
    static constexpr SlotKind kKind = SlotKind::kIntConstant;
    int32_t value;
    IntConstantType(int tag, int32_t value, int bucket);
    // Unique per (tag, value).
    static IntConstantType* of(int tag, int32_t value);
    bool assignableTo(Type* t) override;
    int32_t intValue() const override { return value; }
    int64_t longValue() const override { return value; }
    float floatValue() const override { return static_cast<float>(value); }
    double doubleValue() const override { return value; }
    std::u16string stringValue() const override;
    SlotKind slotKind() const override { return kKind; }
};

class LongConstantType : public PrimitiveType {
  public:
    static constexpr SlotKind kKind = SlotKind::kLongConstant;
    int64_t value;
    LongConstantType(int tag, int64_t value, int bucket);
    static LongConstantType* of(int tag, int64_t value);
    int32_t intValue() const override { return static_cast<int32_t>(value); }
    int64_t longValue() const override { return value; }
    float floatValue() const override { return static_cast<float>(value); }
    double doubleValue() const override { return static_cast<double>(value); }
    std::u16string stringValue() const override;
    SlotKind slotKind() const override { return kKind; }
};

class FloatConstantType : public PrimitiveType {
  public:
    static constexpr SlotKind kKind = SlotKind::kFloatConstant;
    float value;
    FloatConstantType(int tag, float value, int bucket);
    // Unique per (tag, bit pattern): 0.0f and -0.0f differ, a NaN equals itself.
    static FloatConstantType* of(int tag, float value);
    int32_t intValue() const override;
    int64_t longValue() const override;
    float floatValue() const override { return value; }
    double doubleValue() const override { return value; }
    std::u16string stringValue() const override;
    SlotKind slotKind() const override { return kKind; }
};

class DoubleConstantType : public PrimitiveType {
  public:
    static constexpr SlotKind kKind = SlotKind::kDoubleConstant;
    double value;
    DoubleConstantType(int tag, double value, int bucket);
    static DoubleConstantType* of(int tag, double value);
    int32_t intValue() const override;
    int64_t longValue() const override;
    float floatValue() const override { return static_cast<float>(value); }
    double doubleValue() const override { return value; }
    std::u16string stringValue() const override;
    SlotKind slotKind() const override { return kKind; }
};

// Not unique: two string constants are equal when their texts are.
class StringConstantType : public PrimitiveType {
  public:
    static constexpr SlotKind kKind = SlotKind::kStringConstant;
    std::u16string value;
    StringConstantType(int tag, std::u16string value);
    static StringConstantType* of(int tag, std::u16string text);
    bool assignableTo(Type* t) override;
    int32_t intValue() const override;
    int64_t longValue() const override;
    float floatValue() const override;
    double doubleValue() const override;
    std::u16string stringValue() const override { return value; }
    SlotKind slotKind() const override { return kKind; }
};

}  // namespace kavo
