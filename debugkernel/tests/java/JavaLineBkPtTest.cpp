// Java line breakpoints placed over a fake virtual machine (the opcode 202 written once per
// bytecode, the original back when the last one goes), the applet's class from its thread name,
// and the class name of a thrown object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeJavaVm.h"
#include "JavaLineBkPt.h"

using namespace dbk;
using namespace dbktest;

namespace {

// Wants breakpoints in the classes named in the list.
struct WantHost : JavaClassHost {
    std::vector<std::string> wanted;
    int32_t wantClassBreakpoints(int32_t, const std::string& name) override {
        for (const auto& w : wanted)
            if (w == name) return 1;
        return 0;
    }
    void setInternalBreakpoint(JavaSourceFile*, uint32_t) override {}
    void plantSourceBreakpoints(const std::string&) override {}
};

class JavaLineBkPtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.wanted = {"demo.Hello"};
        ClassSpec hello{"demo/Hello", "Hello.java"};
        hello.methods.push_back({"main", {{0, 5}, {4, 7}, {8, 7}, {12, 9}}});
        h = b.build(hello);
        for (uint32_t i = 0; i < 16; ++i) vm.put8(h.code[0] + i, uint8_t(0x10 + i));
        ClassSpec other{"demo/Other", "Other.java"};
        other.methods.push_back({"run", {{0, 3}}});
        o = b.build(other);
        files.addClass(h.record);
        files.addClass(o.record);
    }
    FakeJavaVm vm;
    FakeClassBuilder b{vm};
    WantHost host;
    JavaFiles files{vm, &host};
    JavaBkPtBytes bytes{vm};
    FakeClass h, o;
};

TEST_F(JavaLineBkPtTest, TwoBreakpointsOnALineShareTheSavedByte) {
    JavaLinePlant first = plantJavaLine(files, bytes, "C:\\work\\demo\\HELLO.java", 7);
    ASSERT_EQ(first.result, JavaLinePlant::PLANTED);
    EXPECT_EQ(first.key, h.code[0] + 4);  // the first entry of line 7
    EXPECT_EQ(first.file, files.fileNumberOf("Hello.java"));
    EXPECT_EQ(vm.get8(first.key), 202);
    JavaLinePlant second = plantJavaLine(files, bytes, "demo/Hello.java", 7);
    ASSERT_EQ(second.result, JavaLinePlant::PLANTED);
    EXPECT_EQ(second.key, first.key);
    EXPECT_EQ(bytes.planted(), 1u);
    EXPECT_EQ(bytes.original(first.key), 0x14);  // not the 202 the first one wrote
    EXPECT_TRUE(bytes.remove(first.key));
    EXPECT_EQ(vm.get8(first.key), 202);  // the other breakpoint is still there
    EXPECT_TRUE(bytes.remove(first.key));
    EXPECT_EQ(vm.get8(first.key), 0x14);
    EXPECT_FALSE(bytes.remove(first.key));
}

TEST_F(JavaLineBkPtTest, LinesThatCannotTakeABreakpoint) {
    struct Case {
        const char* file;
        int32_t line;
        JavaLinePlant::Result want;
    } cases[] = {
        {"Hello.java", 6, JavaLinePlant::NO_CODE},      // between two lines with code
        {"Hello.java", 0, JavaLinePlant::NO_CODE},      // no line
        {"Other.java", 3, JavaLinePlant::NO_CODE},      // the class wants no breakpoints
        {"Missing.java", 3, JavaLinePlant::NOT_LOADED}, // no class of that file yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line));
        EXPECT_EQ(plantJavaLine(files, bytes, c.file, c.line).result, c.want);
    }
    EXPECT_EQ(bytes.planted(), 0u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(vm.get8(h.code[0] + i), 0x10 + i);
    EXPECT_EQ(vm.get8(o.code[0]), 0);
}

TEST(JavaAppletThread, TheViewersThreadNamesTheAppletsClass) {
    struct Case {
        const char* thread;
        bool applet;
        const char* cls;
    } cases[] = {
        {"thread applet-Demo.class", true, "Demo"},
        {"thread applet-pkg.Demo.class", true, "pkg.Demo"},
        {"thread applet-pkg.Demo", true, "pkg.Demo"},
        {"thread applet-Demo.classes", true, "Demo.classes"},
        {"thread applet-", true, ""},
        {"thread Applet-Demo.class", false, ""},
        {"main", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thread);
        std::string cls;
        EXPECT_EQ(appletClassOfThread(c.thread, cls), c.applet);
        if (c.applet) {
            EXPECT_EQ(cls, c.cls);
        }
    }
}

TEST_F(JavaLineBkPtTest, TheClassOfAThrownObject) {
    uint32_t obj = b.object(h, {1, 2});
    EXPECT_EQ(classNameOfObject(files, obj), "demo.Hello");
    int32_t three[3] = {1, 2, 3};
    EXPECT_EQ(classNameOfObject(files, b.array(10, 3, three, sizeof three)), "");
    EXPECT_EQ(classNameOfObject(files, 0), "");
    EXPECT_EQ(classNameOfObject(files, 0xFFFFFFF0u), "");  // unreadable, wraps past 4 GiB
    ClassSpec unknown{"demo/Unknown", "Unknown.java"};
    EXPECT_EQ(classNameOfObject(files, b.object(b.build(unknown), {})), "");  // never reported
}

}  // namespace
