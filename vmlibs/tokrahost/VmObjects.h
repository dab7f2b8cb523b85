// The virtual machine's references and object bodies as tokrahost's stubs read them.
#pragma once

#include <cstdint>

namespace tokrahost {

// A reference (handle): word 0 points to the object's body; for an array, word 1 holds the
// array's length from bit 5 up.
struct JavaHandle {
    void* body;
    uint32_t word1;
};

inline uint32_t arrayLength(const JavaHandle* array) {
    return array->word1 >> 5;
}

// Body of a java.lang.String, in field order.
struct JavaStringBody {
    JavaHandle* value;  // the char array
    int32_t offset;     // index of the first character in it
    int32_t count;      // number of characters
};

// One operand-stack slot holding a reference.
inline JavaHandle* handleAt(const uint32_t* slot) {
    return reinterpret_cast<JavaHandle*>(static_cast<uintptr_t>(*slot));
}

}  // namespace tokrahost
