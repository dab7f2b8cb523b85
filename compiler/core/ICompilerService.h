// ICompilerService: what a host of the compiler calls: compile sources, class path, source root,
// reporter.
#pragma once

#include <memory>
#include <vector>

#include "IErrorReporter.h"

namespace kavo {

class IStoreEntry;
using StoreRef = std::shared_ptr<IStoreEntry>;

class ICompilerService {
  public:
    virtual ~ICompilerService() = default;
    // Compiles the sources into the output directory (null: beside each source), reporting to
    // the reporter; answers whether no error was counted.
    virtual bool compile(const std::vector<StoreRef>& sources, const StoreRef& outputDirectory,
                         IErrorReporter* reporter) = 0;
    virtual std::vector<StoreRef> getClassPath() = 0;
    virtual void setClassPath(std::vector<StoreRef> classPath) = 0;
    virtual StoreRef getSourceRoot() = 0;
    virtual void setSourceRoot(StoreRef sourceRoot) = 0;
    virtual IErrorReporter* getErrorReporter() = 0;
    virtual void setErrorReporter(IErrorReporter* reporter) = 0;
};

}  // namespace kavo
