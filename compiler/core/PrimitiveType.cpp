// PrimitiveType and the constant types: the constant table, conversions between constants, texts.
#include "PrimitiveType.h"

#include "CompilerFault.h"
#include "DeclarationArena.h"
#include "JavaNumbers.h"
#include "TypeEnvironment.h"

namespace kavo {

using namespace TypeTags;
namespace jn = JavaNumbers;

namespace {

// Heads of the chains that keep numeric, char and boolean constants unique, so that within a tag
// equal values are one object. Their of methods hash value and tag to a bucket, findOrMake
// searches that chain, and a miss runs a constructor that links itself in. constantAs changes a
// constant's type by reading its value in the target's form and going back through the matching
// of. String constants stay outside the table.
PrimitiveType* constantTable[PrimitiveType::kBuckets];

uint32_t u(int64_t v) {
    return static_cast<uint32_t>(v);
}

// The constant of class C in a chain with that tag whose value the predicate accepts, or a new
// one made from `value` and registered at the chain's head.
template <typename C, typename V, typename Same>
C* findOrMake(int bucket, int tag, V value, Same same) {
    for (PrimitiveType* p = constantTable[bucket]; p; p = p->next) {
        // Constants of different classes can share a chain, so the kind is checked before the cast
        // makes value readable as V.
        if (p->slotKind() != C::kKind) continue;
        auto* c = static_cast<C*>(p);
        // The tag must match too, as int 1 and boolean 1 share a class but are different
        // constants.
        if (c->tag == tag && same(c->value)) return c;
    }
    return new C(tag, value, bucket);
}

}  // namespace

ClassSymbol* PrimitiveType::basicSymbol(int tag) {
    Type* basic = TypeEnvironment::typeByTag[tag];
    return basic ? basic->typeSymbol : nullptr;
}

PrimitiveType::PrimitiveType(int tag, int bucket) : Type(tag, basicSymbol(tag), bucket) {
    next = constantTable[bucket];
    constantTable[bucket] = this;
}

// Stays out of the table: the 0 goes to Type only and links nothing into chain 0.
PrimitiveType::PrimitiveType(int tag) : Type(tag, basicSymbol(tag), 0) {}

PrimitiveType* PrimitiveType::chain(int bucket) {
    return constantTable[bucket];
}

Type* PrimitiveType::constantAs(int target) {
    if (target == tag) return this;
    switch (target) {
        case kByte:
            // Narrowing comes before the lookup, so int 300 as a byte is the constant 44, in range
            // for its tag.
            return IntConstantType::of(target, jn::i2b(intValue()));
        case kChar:
            return IntConstantType::of(target, jn::i2c(intValue()));
        case kShort:
            return IntConstantType::of(target, jn::i2s(intValue()));
        case kInt:
        case kBoolean:
            return IntConstantType::of(target, intValue());
        case kLong:
            return LongConstantType::of(target, longValue());
        case kFloat:
            return FloatConstantType::of(target, floatValue());
        case kDouble:
            return DoubleConstantType::of(target, doubleValue());
        default:
            throw CompilerFault("bad tag: " + std::to_string(target));
    }
}

// Int-valued constants (byte, char, short, int, boolean).

IntConstantType::IntConstantType(int tag, int32_t value, int bucket)
    : PrimitiveType(tag, bucket), value(value) {}

IntConstantType* IntConstantType::of(int tag, int32_t v) {
    // The mask keeps 0 to 1023. Value 5 gives (205 + 0 + tag) & 1023, and value 1024 gives (1 +
    // tag) & 1023, since 41 * 1024 vanishes under the mask.
    int bucket = static_cast<int>((u(v) * 41u + u(v >> 10) + u(tag)) & 1023u);
    return findOrMake<IntConstantType>(bucket, tag, v, [v](int32_t x) { return x == v; });
}

bool IntConstantType::assignableTo(Type* t) {
    // A constant may narrow when its value fits: int 200 is too large for byte here but accepted
    // for char and short. When no range test accepts it, subtype decides.
    if (tag <= kInt) {
        if (t->tag == kByte && value >= -128 && value <= 127) return true;
        if (t->tag == kChar && value >= 0 && value <= 65535) return true;
        if (t->tag == kShort && value >= -32768 && value <= 32767) return true;
    }
    return subtype(t);
}

// The value is stored as an int in each case, so the tag picks the text: 65 reads A as a char and
// 65 as an int.
std::u16string IntConstantType::stringValue() const {
    if (tag == kChar) return std::u16string(1, static_cast<char16_t>(value));
    if (tag == kBoolean) return value ? u"true" : u"false";
    return jn::intText(value);
}

// Long constants.

LongConstantType::LongConstantType(int tag, int64_t value, int bucket)
    : PrimitiveType(tag, bucket), value(value) {}

LongConstantType* LongConstantType::of(int tag, int64_t v) {
    // Only bits 0 to 19 of the value reach the bucket, so 0 and 1048576 share a chain; the full
    // 64-bit comparison tells them apart.
    int bucket = static_cast<int>((u(v) * 41u + u(v >> 10) + u(tag)) & 1023u);
    return findOrMake<LongConstantType>(bucket, tag, v, [v](int64_t x) { return x == v; });
}

std::u16string LongConstantType::stringValue() const {
    return jn::longText(value);
}

// Float constants, unique per bit pattern.

FloatConstantType::FloatConstantType(int tag, float value, int bucket)
    : PrimitiveType(tag, bucket), value(value) {}

FloatConstantType* FloatConstantType::of(int tag, float f) {
    // Comparing bits rather than values keeps 0.0 and -0.0 apart and lets a NaN find its earlier
    // constant, which == would never do.
    uint32_t b = jn::floatBits(f);
    int bucket = static_cast<int>((b * 41u + u(tag)) & 1023u);
    return findOrMake<FloatConstantType>(bucket, tag, f,
                                         [b](float x) { return jn::floatBits(x) == b; });
}

int32_t FloatConstantType::intValue() const {
    return jn::f2i(value);
}
int64_t FloatConstantType::longValue() const {
    return jn::f2l(value);
}
std::u16string FloatConstantType::stringValue() const {
    return jn::floatText(value);
}

// Double constants, unique per bit pattern.

DoubleConstantType::DoubleConstantType(int tag, double value, int bucket)
    : PrimitiveType(tag, bucket), value(value) {}

DoubleConstantType* DoubleConstantType::of(int tag, double d) {
    uint64_t b = jn::doubleBits(d);
    uint32_t high = static_cast<uint32_t>(b >> 32), low = static_cast<uint32_t>(b);
    int bucket = static_cast<int>((high * 1681u + low * 41u + u(tag)) & 1023u);
    return findOrMake<DoubleConstantType>(bucket, tag, d,
                                          [b](double x) { return jn::doubleBits(x) == b; });
}

int32_t DoubleConstantType::intValue() const {
    return jn::d2i(value);
}
int64_t DoubleConstantType::longValue() const {
    return jn::d2l(value);
}
std::u16string DoubleConstantType::stringValue() const {
    return jn::doubleText(value);
}

// String constants.

StringConstantType::StringConstantType(int tag, std::u16string value)
    : PrimitiveType(tag), value(std::move(value)) {}

StringConstantType* StringConstantType::of(int tag, std::u16string text) {
    // A literal belongs to the declaration whose source holds it; the class path's constants
    // are made outside every declaration arena.
    return DeclarationArena::make<StringConstantType>(tag, std::move(text));
}

bool StringConstantType::assignableTo(Type* t) {
    return t->slotKind() == SlotKind::kStringConstant || subtype(t);
}

int32_t StringConstantType::intValue() const {
    // A string has no numeric value, so constantAs to a numeric tag ends in this kind of fault;
    // for its own tag it returns before reading a value.
    throw CompilerFault();
}
int64_t StringConstantType::longValue() const {
    throw CompilerFault();
}
float StringConstantType::floatValue() const {
    throw CompilerFault();
}
double StringConstantType::doubleValue() const {
    throw CompilerFault();
}

}  // namespace kavo
