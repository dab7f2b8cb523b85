// TreeFactory: the shared factory and its array and name helpers.
#include "TreeFactory.h"

#include <string>

#include "Name.h"
#include "QueueList.h"

namespace kavo {

Name* TreeFactory::dollarName = nullptr;
Name* TreeFactory::this0Name = nullptr;
Name* TreeFactory::valPrefixName = nullptr;

void TreeFactory::init() {
    dollarName = Name::internByteArray(std::string_view("$"));
    this0Name = Name::internByteArray(std::string_view("this0"));
    valPrefixName = Name::internByteArray(std::string_view("val$"));
}

TreeFactory* TreeFactory::shared() {
    static TreeFactory* factory = new TreeFactory(0);
    return factory;
}

Name* TreeFactory::paramName(int n) {
    return Name::internByteArray("x$" + std::to_string(n));
}

std::vector<TreeNode*> TreeFactory::listToArray(const QueueList& list) {
    std::vector<TreeNode*> out;
    for (ListNode* n = list.head; n; n = n->next) out.push_back(static_cast<TreeNode*>(n->value));
    return out;
}

}  // namespace kavo
