// OperatorSymbol: a predefined operator as a public static method carrying its JVM opcode.
#pragma once

#include "MethodSymbol.h"

namespace kavo {

class MethodType;

class OperatorSymbol : public MethodSymbol {
  public:
    int opcode;
    // Public static, owned by the predefined class.
    OperatorSymbol(Name* name, MethodType* type, int opcode);
};

}  // namespace kavo
