// OperatorSymbol: a predefined operator owned by the predefined class.
#include "OperatorSymbol.h"

#include "ClassSymbol.h"
#include "MethodType.h"
#include "TypeEnvironment.h"

namespace kavo {

OperatorSymbol::OperatorSymbol(Name* name, MethodType* type, int opcode)
    : MethodSymbol(SymbolFlags::kPublic | SymbolFlags::kStatic, name, type,
                   TypeEnvironment::predefinedClass),
      opcode(opcode) {}

}  // namespace kavo
