// CheckTestEnvironment: start-up once, then a fresh class world per test.
#include "CheckTestEnvironment.h"

#include "CompilerStartup.h"
#include "Console.h"
#include "Type.h"
#include "TypeTags.h"

namespace kavo::test {

namespace {

// Prepares compiler state in two layers. A global environment, registered while statics are
// initialised, builds the predefined types, root package and empty scope before the tests run; the
// fixture then clears the class table, class path, options and nested classes and installs a new
// manager for each test. Tests fill the cleared tables through declareClass instead of reading
// class files.
class CheckEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        CompilerStartup::initStatics();
        using namespace TypeTags;
        TypeEnvironment::reset();
        TypeEnvironment::rootPackage =
            new ClassSymbol(0, SymbolKinds::kPackage, nullptr, nullptr, nullptr);
        TypeEnvironment::emptyScope = new Scope(nullptr, nullptr);
        const struct {
            int tag;
            const char* name;
        } basics[] = {{kByte, "byte"},     {kShort, "short"},     {kChar, "char"},
                      {kInt, "int"},       {kLong, "long"},       {kFloat, "float"},
                      {kDouble, "double"}, {kBoolean, "boolean"}, {kVoid, "void"}};
        for (const auto& b : basics) Type::predefined(b.tag, nm(b.name), nullptr);
        // String constants take their symbol from the type registered under the class tag.
        Type::predefined(kClass, nm("java.lang.String"), nullptr);
    }
};

// The variable exists for the call that initialises it, which has to run before the tests start;
// googletest owns the environment from then on.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new CheckEnvironment);

}  // namespace

std::unique_ptr<ClassFileManager> CheckTest::current;

void CheckTest::SetUp() {
    context().classes.clear();
    context().classPath.clear();
    context().options = Options{};
    TypeEnvironment::nestedClasses.clear();
    current = std::make_unique<ClassFileManager>();
    // The assignment above has destroyed the previous manager, so the context must be pointed at
    // the new one before manager() is used.
    context().classFileManager = current.get();
}

void CheckTest::TearDown() {
    // Ends a capture that a test left on, since the string it fills may be a local of that test.
    Console::captureOutput(nullptr);
}

ClassSymbol* CheckTest::declareClass(const std::string& fullName, int flags) {
    Name* full = nm(fullName);
    // For "java.lang.Object" the dot is at 9: the package is java.lang and the simple name starts
    // at 10. A name without a dot goes to the package obtained with null.
    int32_t dot = full->lastIndexOf('.');
    ClassSymbol* owner = manager().getPackage(dot < 0 ? nullptr : full->substring(0, dot));
    ClassSymbol* c =
        ClassSymbol::newClassSymbol(flags, full->substring(dot + 1, full->length()), owner);
    c->members = new Scope(nullptr, c);
    context().classes[full] = c;
    return c;
}

}  // namespace kavo::test
