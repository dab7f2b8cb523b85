// Tests of ByteArrayStore: the expression source and the class-file output tree in memory.
#include <gtest/gtest.h>

#include "ByteArrayStore.h"
#include "HostSystem.h"
#include "StoreFaults.h"

using namespace kavo;
using test::faultOf;

namespace {

// Checks an in-memory store as a leaf that holds bytes and as a directory that holds children. The
// tests build stores with make, write bytes through span and read the state back, while refused
// calls go through faultOf so that their message can be compared. A fresh root is neither kind
// until a first write or create settles it. span views the string's bytes without copying them, so
// the string must outlive the call that takes the view.
std::span<const uint8_t> span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

TEST(ByteArrayStoreTest, ARootWrittenOnceReadsBack) {
    auto expr = ByteArrayStore::make(nullptr, "<expr>");
    EXPECT_FALSE(expr->exists());
    EXPECT_EQ(faultOf([&] { expr->readAll(); }), "not readable: <expr>");
    expr->write(span("x + 1;"));
    EXPECT_EQ(expr->timeStamp(), 1);
    EXPECT_EQ(*expr->readAll(), Bytes({'x', ' ', '+', ' ', '1', ';'}));
    uint8_t two[2];
    // read answers the full length of the content, 6, although the array has room for two bytes,
    // so the result is no count of bytes copied.
    EXPECT_EQ(expr->read(two), 6);
    EXPECT_EQ(two[1], ' ');
    EXPECT_EQ(expr->getPath(), "<expr>");
    EXPECT_EQ(expr->toString(), "ByteArrayStore[<expr>]");
    EXPECT_EQ(expr->getParent(), std::nullopt);
    EXPECT_EQ(faultOf([&] { expr->list(); }), "not a directory: <expr>");
    EXPECT_EQ(faultOf([&] { expr->create("A"); }), "not a directory: A");
    EXPECT_EQ(faultOf([&] { expr->createDirectory("A"); }), "not a directory: A");
}

TEST(ByteArrayStoreTest, OutputTreeOfClassFiles) {
    const std::string s(1, HostSystem::fileSeparator);
    auto output = ByteArrayStore::make(nullptr, "<output>");
    auto a = output->createDirectory("a");
    auto b = a->create("B.class");
    b->write(span("\xCA\xFE"));
    EXPECT_EQ(b->getPath(), "<output>" + s + "a" + s + "B.class");
    EXPECT_EQ(b->getParent(), "<output>" + s + "a");
    EXPECT_EQ(output->list(), NameList{"a"});
    EXPECT_EQ(a->lookup("B.class"), b);
    // create on a name that is already a file answers the existing object, so references held
    // elsewhere stay valid.
    EXPECT_EQ(a->create("B.class"), b);
    EXPECT_EQ(a->lookup("C.class"), nullptr);
    EXPECT_EQ(faultOf([&] { a->write(span("x")); }), "not writable: <output>" + s + "a");
    EXPECT_EQ(faultOf([&] { a->createDirectory("B.class"); }), "not a directory: B.class");
    // An existing directory is answered with its children unchanged.
    a->create("C.class");
    EXPECT_EQ(output->createDirectory("a"), a);
    EXPECT_EQ(a->list(), (NameList{"B.class", "C.class"}));
}

TEST(ByteArrayStoreTest, CreateOnAFreshRootMakesItADirectory) {
    auto root = ByteArrayStore::make(nullptr, "<output>");
    EXPECT_FALSE(root->isDirectory());
    EXPECT_EQ(root->lookup("A.class"), nullptr);
    auto child = root->create("A.class");
    EXPECT_TRUE(root->isDirectory());
    EXPECT_EQ(root->list(), NameList{"A.class"});
    EXPECT_FALSE(child->isDirectory());
}

TEST(ByteArrayStoreTest, EqualityIsNameAndNumberOfWrites) {
    auto one = ByteArrayStore::make(ByteArrayStore::make(nullptr, "x"), "A.class");
    auto other = ByteArrayStore::make(ByteArrayStore::make(nullptr, "y"), "A.class");
    // Parents and bytes differ here, yet one write each makes the two equal. The second write to
    // other raises its count to 2 and ends the equality.
    one->write(span("1"));
    other->write(span("2"));
    EXPECT_TRUE(one->equals(*other));
    EXPECT_EQ(one->hashCode(), other->hashCode());
    other->write(span("3"));
    EXPECT_FALSE(one->equals(*other));
    EXPECT_NE(one->hashCode(), other->hashCode());
}
