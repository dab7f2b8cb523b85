// ImportNode: entering the imported classes into the unit's import scopes.
#include "ImportNode.h"

#include "CompilerFault.h"
#include "GenOperand.h"

namespace kavo {

void ImportNode::complete(CheckContext*) {
    throw CompilerFault("import");
}

Type* ImportNode::attr(CheckContext*, int, Type* expected) {
    return expected;
}

GenOperand* ImportNode::gen(CodeGenState*) {
    return GenOperand::noneOperand();
}

}  // namespace kavo
