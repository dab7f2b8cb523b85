// AccessFailure: a definition was found but may not be accessed from here (311, 306, 307).
#pragma once

#include "LookupFailure.h"

namespace kavo {

class AccessFailure : public LookupFailure {
  public:
    Symbol* symbol;  // the inaccessible definition

    explicit AccessFailure(Symbol* symbol);

    void report(int position, ClassSymbol* site, const std::vector<Type*>* argTypes,
                Name* name) override;
};

}  // namespace kavo
