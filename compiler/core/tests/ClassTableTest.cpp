// Tests of the class table's index by package: what each package lists and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassTable.h"
#include "Name.h"

namespace kavo {
namespace {

Name* n(const char* text) {
    return Name::internByteArray(std::string_view(text));
}

std::vector<std::string> listed(const ClassTable& table, Name* package) {
    std::vector<std::string> out;
    for (Name* name : table.namesIn(package)) out.push_back(name->str());
    return out;
}

TEST(ClassTable, ListsEachPackageInFirstEntryOrderWithoutDuplicates) {
    ClassTable table;
    auto* marker = reinterpret_cast<ClassSymbol*>(0x10);
    for (const char* name : {"a.b.Z", "Top", "a.A", "a.b.C", "a.b", "a.b.Z", "a.b.C$In", "Other"})
        table[n(name)] = marker;
    EXPECT_EQ(listed(table, n("a.b")), (std::vector<std::string>{"a.b.Z", "a.b.C", "a.b.C$In"}));
    EXPECT_EQ(listed(table, n("a")), (std::vector<std::string>{"a.A", "a.b"}));
    EXPECT_EQ(listed(table, nullptr), (std::vector<std::string>{"Top", "Other"}));
    EXPECT_TRUE(listed(table, n("c")).empty());
    EXPECT_EQ(table.size(), 7u);

    // An erased name stays listed (callers check the map) and is not listed twice when it
    // comes back, however often that happens.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(table.erase(n("a.b.Z")), 1u);
        EXPECT_EQ(table.find(n("a.b.Z")), table.end());
        table[n("a.b.Z")] = marker;
    }
    EXPECT_EQ(listed(table, n("a.b")), (std::vector<std::string>{"a.b.Z", "a.b.C", "a.b.C$In"}));
    EXPECT_EQ(table[n("a.b.Z")], marker);

    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(listed(table, n("a.b")).empty());
}

TEST(ClassTable, PackageOfIsTheTextBeforeTheLastDot) {
    EXPECT_EQ(ClassTable::packageOf(n("a.b.C")), n("a.b"));
    EXPECT_EQ(ClassTable::packageOf(n("C")), nullptr);
    EXPECT_EQ(ClassTable::packageOf(nullptr), nullptr);
}

}  // namespace
}  // namespace kavo
