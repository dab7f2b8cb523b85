// PackageNode: the package clause checks nothing and generates nothing.
#include "PackageNode.h"

#include "GenOperand.h"

namespace kavo {

Type* PackageNode::attr(CheckContext*, int, Type* expected) {
    type = expected;
    return type;
}

GenOperand* PackageNode::gen(CodeGenState*) {
    return GenOperand::noneOperand();
}

}  // namespace kavo
