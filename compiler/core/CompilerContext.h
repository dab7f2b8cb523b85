// CompilerContext: kavo's single compiler context (options, source encoding, class path, source
// root).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"

namespace kavo {

class IStoreEntry;
using StoreRef = std::shared_ptr<IStoreEntry>;

class CompilerContext {
  public:
    // Creates the single context. Called once at start-up.
    static void initStatics();
    static CompilerContext& instance();

    Options options;
    // The source encoding name; none means source bytes are used unconverted.
    std::optional<std::string> sourceEncoding;
    // The class path; empty until the command line sets one.
    std::vector<StoreRef> classPath;
    // The source root; a store over "." once the stores make one.
    StoreRef sourceRoot;
};

}  // namespace kavo
