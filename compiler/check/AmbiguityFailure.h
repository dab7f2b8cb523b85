// AmbiguityFailure: two definitions match a lookup equally well (message 304).
#pragma once

#include "LookupFailure.h"

namespace kavo {

class AmbiguityFailure : public LookupFailure {
  public:
    Symbol* first;
    Symbol* second;

    AmbiguityFailure(Symbol* first, Symbol* second);

    void report(int position, ClassSymbol* site, const std::vector<Type*>* argTypes,
                Name* name) override;
};

}  // namespace kavo
