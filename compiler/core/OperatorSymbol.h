// OperatorSymbol: a predefined operator as a public static method carrying its JVM opcode.
#pragma once

#include "MethodSymbol.h"

namespace kavo {

class MethodType;

class OperatorSymbol : public MethodSymbol {
  public:
    // Operators belong to the predefined environment and its caches, for the whole run.
    static void* operator new(std::size_t size) { return RunArena::allocate(size); }
    static void operator delete(void*) {}

    int opcode;
    // Public static, owned by the predefined class.
    OperatorSymbol(Name* name, MethodType* type, int opcode);
};

}  // namespace kavo
