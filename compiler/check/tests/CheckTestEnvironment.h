// CheckTestEnvironment: the compiler's statics plus a small predefined environment, and a fresh
// class-file manager, class table and class path for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassFileManager.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "Name.h"
#include "Scope.h"
#include "TypeEnvironment.h"

namespace kavo::test {

inline Name* nm(const std::string& s) {
    return Name::internByteArray(std::string_view(s));
}

class CheckTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    CompilerContext& context() { return CompilerContext::instance(); }
    ClassFileManager& manager() { return *context().classFileManager; }
    // The manager of the current test; the context points at it.
    static std::unique_ptr<ClassFileManager> current;
    // A class symbol of the given full name with its own member scope, registered as declared.
    ClassSymbol* declareClass(const std::string& fullName, int flags);
};

}  // namespace kavo::test
