// The C types expressions work with: base types, pointers, arrays, structs, unions, enums,
// typedefs and qualifiers, as the debug information describes them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace xtal {

struct CType {
    enum Kind : uint8_t { Void, Base, Pointer, Array, Struct, Union, Enum, Typedef, Const,
                          Volatile, Function };
    enum Encoding : uint8_t { Signed, Unsigned, SignedChar, UnsignedChar, Float, Bool };
    struct Member {
        std::string name;
        uint32_t offset = 0;
        const CType* type = nullptr;
    };
    struct Enumerator {
        std::string name;
        int64_t value = 0;
    };

    Kind kind = Void;
    Encoding encoding = Signed;
    std::string name;              // base, struct, union, enum and typedef names
    uint32_t size = 0;             // bytes; an array's whole size
    uint32_t count = 0;            // array elements (0 when unknown)
    const CType* target = nullptr;  // pointed-to, element, aliased or qualified type
    std::vector<Member> members;
    std::vector<Enumerator> enumerators;

    // The type with typedefs and qualifiers taken off.
    const CType* bare() const {
        const CType* t = this;
        for (int i = 0; i < 64 && t && (t->kind == Typedef || t->kind == Const || t->kind == Volatile); ++i)
            t = t->target;
        return t;
    }
    bool isInteger() const {
        const CType* b = bare();
        return b && ((b->kind == Base && b->encoding != Float) || b->kind == Enum);
    }
    bool isScalar() const {
        const CType* b = bare();
        return b && (b->kind == Base || b->kind == Enum || b->kind == Pointer);
    }
};

// The type's C spelling ("struct point *", "const char *", "int [5]").
std::string typeName(const CType* t);

}  // namespace xtal
