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
    // Sets the source encoding defaults and creates the single context (encoding "default"
    // resolved, source root "."). Called once at start-up.
    static void initStatics();
    static CompilerContext& instance();

    Options options;
    // The source encoding name; none means source bytes are used unconverted.
    std::optional<std::string> sourceEncoding;
    // The class path; empty until the command line sets one.
    std::vector<StoreRef> classPath;
    // The source root: the current directory.
    StoreRef sourceRoot;
};

}  // namespace kavo
