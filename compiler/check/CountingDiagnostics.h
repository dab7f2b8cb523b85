// CountingDiagnostics: a silent sink that only counts errors and warnings (the compile for
// evaluation, whose class files go nowhere).
#pragma once

#include "IErrorReporter.h"

namespace kavo {

class CountingDiagnostics : public IErrorReporter {
  public:
    void print(std::string_view) override {}
    void println(std::string_view) override {}
    void error(const StoreRef&, int32_t, const CompilerMessage&) override { ++errors_; }
    void warning(const StoreRef&, int32_t, const CompilerMessage&) override { ++warnings_; }
    int32_t errorCount() override { return errors_; }
    int32_t warningCount() override { return warnings_; }

  private:
    int32_t errors_ = 0;
    int32_t warnings_ = 0;
};

}  // namespace kavo
