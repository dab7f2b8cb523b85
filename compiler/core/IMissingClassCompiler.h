// IMissingClassCompiler: what the compile driver offers StoreView for a class found only as source.
#pragma once

#include "IStoreEntry.h"

namespace kavo {

class IMissingClassCompiler {
  public:
    virtual ~IMissingClassCompiler() = default;
    // Parses and declares the source (a closed entry); may throw the driver's RecompileFault.
    virtual void compileMissingClass(const StoreRef& source) = 0;
};

}  // namespace kavo
