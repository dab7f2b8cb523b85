// SelectNode: the qualified name a selection denotes.
#include "SelectNode.h"

#include "Name.h"

namespace kavo {

Name* SelectNode::denotedName() const {
    Name* qualifier = selected->denotedName();
    if (qualifier == nullptr) return nullptr;
    return qualifier->join(Name::internByteArray(std::string_view("."))->join(name));
}

}  // namespace kavo
