// Test environment of kavo_native_tests: the compiler's static state, initialised once as kavo does.
#include <gtest/gtest.h>

#include "CompilerStartup.h"

namespace {

class NativeEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { kavo::CompilerStartup::initStatics(); }
};

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new NativeEnvironment);

}  // namespace
