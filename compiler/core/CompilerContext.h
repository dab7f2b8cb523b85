// CompilerContext: kavo's single compiler context (options, source encoding, class path, source
// root, class tables, class-file manager) over the predefined environment.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ClassTable.h"
#include "CompilerEnvironment.h"
#include "Options.h"

namespace kavo {

class ClassFileManager;
class ClassSymbol;
class IStoreEntry;
class Name;
using StoreRef = std::shared_ptr<IStoreEntry>;

class CompilerContext : public CompilerEnvironment {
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
    // Classes and packages by full name, indexed by package.
    ClassTable classes;
    // Top-level classes declared by the sources of the current run, by full name (the test for
    // a class declared twice); cleared by the compile driver.
    std::unordered_map<Name*, ClassSymbol*> sourceClasses;
    // The class-path and class-file service; made at start-up.
    ClassFileManager* classFileManager = nullptr;
    // (nestedClasses, the nested-class records by full name, is inherited from TypeEnvironment.)
};

}  // namespace kavo
