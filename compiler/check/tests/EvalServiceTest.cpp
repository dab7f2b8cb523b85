// EvalServiceTest: the debugger services of the compile driver leave the compiler's flags as
// they found them, whatever way they end.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CheckTestEnvironment.h"
#include "CompileDriver.h"
#include "Diagnostics.h"
#include "StoreBase.h"

namespace kavo::test {
namespace {

// A store whose every read fails with an exception the compiler does not handle.
class BrokenStore : public StoreBase {
  public:
    StoreRef lookup(const std::string&) override { throw std::logic_error("store broken"); }
    StoreRef child(const std::string&) override { throw std::logic_error("store broken"); }
    std::optional<NameList> list() override { throw std::logic_error("store broken"); }
    std::optional<Bytes> readAll() override { throw std::logic_error("store broken"); }
    int32_t read(std::span<uint8_t>) override { throw std::logic_error("store broken"); }
};

class EvalServiceTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        savedPath = context().classPath;
        savedReporter = Diagnostics::reporter();
        context().classPath = {std::make_shared<BrokenStore>()};
        // The predefined environment counts as built: an evaluation then only loads the
        // evaluator context interface, from the broken class path.
        savedBuilt = context().built;
        context().built = true;
        context().evaluatorContextClass = nullptr;
    }
    void TearDown() override {
        context().classPath = savedPath;
        context().built = savedBuilt;
        Diagnostics::setReporter(savedReporter);
        CheckTest::TearDown();
    }
    std::vector<StoreRef> savedPath;
    IErrorReporter* savedReporter = nullptr;
    bool savedBuilt = false;
};

TEST_F(EvalServiceTest, EvaluatingIsClearedWhenAFaultPassesThrough) {
    CompileDriver driver;
    StoreRef source = std::make_shared<BrokenStore>();
    EXPECT_THROW(driver.evaluateExpression("tessaly.compiler.loader", "Expr1", "1 + 1", source, 3,
                                           std::make_shared<StoreBase>()),
                 std::logic_error);
    EXPECT_FALSE(context().options.evaluating);
}

TEST_F(EvalServiceTest, KeepConstantPoolIsClearedWhenAFaultPassesThrough) {
    CompileDriver driver;
    EXPECT_THROW(driver.loadClassWithPool("some.Missing"), std::logic_error);
    EXPECT_FALSE(context().options.keepConstantPool);
}

}  // namespace
}  // namespace kavo::test
