// CompileDriver: runs one compilation over the compiler context (the phases join as they are
// built).
#pragma once

#include "ICompilerService.h"
#include "IMissingClassCompiler.h"

namespace kavo {

class CompileDriver : public ICompilerService, public IMissingClassCompiler {
  public:
    CompileDriver();

    bool compile(const std::vector<StoreRef>& sources, const StoreRef& outputDirectory,
                 IErrorReporter* reporter) override;
    std::vector<StoreRef> getClassPath() override;
    void setClassPath(std::vector<StoreRef> classPath) override;
    StoreRef getSourceRoot() override;
    void setSourceRoot(StoreRef sourceRoot) override;
    IErrorReporter* getErrorReporter() override;
    void setErrorReporter(IErrorReporter* reporter) override;

    void compileMissingClass(const StoreRef& source) override;
};

}  // namespace kavo
