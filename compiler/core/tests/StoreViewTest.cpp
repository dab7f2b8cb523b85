// Tests of StoreView and StoreBase: lone sources listed as classes, compile on demand, refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "CompilerFault.h"
#include "FileEntry.h"
#include "StoreBase.h"
#include "StoreFaults.h"
#include "StoreView.h"
#include "TestDirectory.h"

using namespace kavo;

namespace {

// Checks that a directory view offers lone Java sources as classes and has them compiled on
// lookup, and that a sink store accepts writes without keeping them. The compile driver is static
// state shared by all views, so a test installs one through a scope object whose destructor sets
// it back to null. The recording driver only notes the source names and produces no class file,
// which separates the request to compile from its result.
struct RecordingCompiler : IMissingClassCompiler {
    std::vector<std::string> compiled;
    void compileMissingClass(const StoreRef& source) override {
        compiled.push_back(*source->getName());
    }
};

// Sets the driver for one test and clears it afterwards.
struct DriverScope {
    explicit DriverScope(IMissingClassCompiler* d) { StoreView::compileDriver = d; }
    ~DriverScope() { StoreView::compileDriver = nullptr; }
};

}  // namespace

TEST(StoreViewTest, ListsLoneSourcesAsClassesOnlyWithADriver) {
    test::TestDirectory dir;
    dir.write("A.java", "");
    dir.write("A.class", "");
    dir.write("B.java", "");
    dir.write("c.JAVA", "");
    auto view = StoreView::make(FileEntry::make(dir.path));
    auto sorted = [](NameList n) {
        std::sort(n.begin(), n.end());
        return n;
    };
    // Directory order is not fixed, so listings are sorted before they are compared as a whole.
    EXPECT_EQ(sorted(*view->list()), (NameList{"A.class", "A.java", "B.java", "c.JAVA"}));
    RecordingCompiler driver;
    DriverScope scope(&driver);
    auto names = *view->list();
    // B.class does not exist on disk. It is appended after the real entries, because B.java has no
    // class file beside it. A.java gets no second A.class, and c.JAVA gets none because its suffix
    // is in upper case.
    EXPECT_EQ(names.back(), "B.class");
    EXPECT_EQ(sorted(names), (NameList{"A.class", "A.java", "B.class", "B.java", "c.JAVA"}));
    // A missing directory gives no list at all, which differs from an empty one.
    EXPECT_EQ(StoreView(FileEntry::make(dir.file("none"))).list(), std::nullopt);
}

TEST(StoreViewTest, LookupOfASourceCompilesItOnDemand) {
    test::TestDirectory dir;
    dir.write("B.java", "class B {}");
    auto view = StoreView::make(FileEntry::make(dir.path));
    // Without a driver the source itself is answered, unwrapped.
    auto plain = view->lookup("B.java");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(dynamic_cast<FileEntry*>(plain.get()));

    RecordingCompiler driver;
    DriverScope scope(&driver);
    auto found = view->lookup("B.java");
    // The recorder wrote no B.class, yet the lookup answers a StoreBase instead of the source or
    // null.
    EXPECT_TRUE(dynamic_cast<StoreBase*>(found.get()));
    EXPECT_EQ(driver.compiled, (std::vector<std::string>{"B.java"}));
    // Neither a class name nor a missing source reaches the driver, so the count stays at one.
    EXPECT_EQ(view->lookup("B.class"), nullptr);
    EXPECT_EQ(view->lookup("C.java"), nullptr);
    EXPECT_EQ(driver.compiled.size(), 1u);
}

TEST(StoreViewTest, AViewIsNeverReadOrWritten) {
    test::TestDirectory dir;
    StoreView view(FileEntry::make(dir.path));
    uint8_t buf[4];
    EXPECT_EQ(test::faultOf([&] { view.readAll(); }), "read error");
    EXPECT_EQ(test::faultOf([&] { view.read(buf); }), "read error");
    // Even an empty write is refused.
    EXPECT_EQ(test::faultOf([&] { view.write({}); }), "write error");
    EXPECT_EQ(test::faultOf([&] { view.create("A"); }), "create error");
    EXPECT_EQ(test::faultOf([&] { view.createDirectory("A"); }), "createDir error");
    EXPECT_TRUE(view.isDirectory());
    auto child = view.child("sub");
    // No entry named sub exists, but the child is still wrapped as a view.
    EXPECT_TRUE(dynamic_cast<StoreView*>(child.get()));
    EXPECT_THROW(StoreView(nullptr), CompilerFault);
}

TEST(StoreViewTest, EqualityFollowsTheBase) {
    test::TestDirectory dir;
    StoreView a(FileEntry::make(dir.path)), b(FileEntry::make(dir.path));
    StoreView other(FileEntry::make(dir.file("x")));
    EXPECT_TRUE(a.equals(b));
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_FALSE(a.equals(other));
    EXPECT_EQ(a.getPath(), dir.path);
}

TEST(StoreBaseTest, AbsorbsAWholeTreeOfWrites) {
    auto sink = std::make_shared<StoreBase>();
    auto pkg = sink->createDirectory("p")->createDirectory("q");
    auto out = pkg->create("A.class");
    // Each step down the tree answers the same sink object, so a whole package path collapses into
    // it.
    EXPECT_EQ(out, sink);
    const uint8_t data[] = {0xCA, 0xFE};
    out->write(data);
    // The two bytes just written are gone: the sink reports no content, not an empty one.
    EXPECT_EQ(sink->readAll(), std::nullopt);
    EXPECT_EQ(sink->list(), std::nullopt);
    EXPECT_EQ(sink->lookup("A.class"), sink);
    EXPECT_TRUE(sink->isDirectory());
    EXPECT_EQ(sink->timeStamp(), 0);
    EXPECT_EQ(sink->getPath(), std::nullopt);
    StoreBase other;
    // Equality is identity here, so two sinks that are both empty still differ.
    EXPECT_FALSE(sink->equals(other));
    EXPECT_TRUE(sink->equals(*sink));
}
