// InaccessibleFailure: loading a class or package failed while a name was looked up (message 302).
#pragma once

#include <string>

#include "LookupFailure.h"

namespace kavo {

class InaccessibleFailure : public LookupFailure {
  public:
    std::string error;  // the text of the load error
    int kinds;          // the kinds that were tried (class 2, package 1, or both)

    InaccessibleFailure(std::string error, int kinds);

    void report(int position, ClassSymbol* site, const std::vector<Type*>* argTypes,
                Name* name) override;
};

}  // namespace kavo
