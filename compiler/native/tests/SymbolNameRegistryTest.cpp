// SymbolNameRegistry: names of handles close together, far off and below the first one, replaced
// names, and a compilation's names forgotten at clear.
#include <gtest/gtest.h>

#include <string>

#include "SymbolNameRegistry.h"

namespace kavo {
namespace {

std::string nameOf(int32_t handle) {
    auto name = SymbolNameRegistry::find(handle);
    return name ? std::string(*name) : "<none>";
}

TEST(SymbolNameRegistry, HandlesNearFarAndBelowTheFirst) {
    SymbolNameRegistry::clear();
    auto* marker = reinterpret_cast<Symbol*>(uintptr_t{0x40});
    struct Case {
        int32_t handle;
        const char* name;
    };
    // The first handle sets where the compilation's handles start; the others lie after it,
    // thousands and millions after it, before it, and at the ends of the int range.
    const Case cases[] = {{1000, "first"},         {1001, "next"},
                          {1000 + 70000, "far"},   {1000 + (1 << 23), "farther"},
                          {999, "below"},          {-5, "negative"},
                          {2147483647, "highest"}, {-2147483647 - 1, "lowest"}};
    for (const Case& c : cases) SymbolNameRegistry::enter(c.handle, c.name, marker);
    for (const Case& c : cases) {
        EXPECT_EQ(nameOf(c.handle), c.name) << c.handle;
        EXPECT_EQ(SymbolNameRegistry::javaSymbol(c.handle), marker) << c.handle;
    }
    EXPECT_EQ(SymbolNameRegistry::size(), std::size(cases));
    // Handles never named have no name, also between named ones.
    for (int32_t handle : {1002, 1000 + 69999, 998, 0})
        EXPECT_EQ(nameOf(handle), "<none>") << handle;
    EXPECT_EQ(SymbolNameRegistry::javaSymbol(1002), nullptr);

    // A name given again replaces the first one; an empty name is a name.
    SymbolNameRegistry::enter(1001, "renamed", nullptr);
    SymbolNameRegistry::enter(1003, "", nullptr);
    EXPECT_EQ(nameOf(1001), "renamed");
    EXPECT_EQ(SymbolNameRegistry::javaSymbol(1001), nullptr);
    EXPECT_EQ(nameOf(1003), "");
    EXPECT_EQ(SymbolNameRegistry::size(), std::size(cases) + 1);

    // After clear nothing is known, and the next compilation's handles may start anywhere.
    SymbolNameRegistry::clear();
    EXPECT_EQ(SymbolNameRegistry::size(), 0u);
    for (const Case& c : cases) EXPECT_EQ(nameOf(c.handle), "<none>") << c.handle;
    SymbolNameRegistry::enter(5, "again", nullptr);
    SymbolNameRegistry::enter(1000, "later", nullptr);
    EXPECT_EQ(nameOf(5), "again");
    EXPECT_EQ(nameOf(1000), "later");
    EXPECT_EQ(nameOf(1001), "<none>");
    SymbolNameRegistry::clear();
}

}  // namespace
}  // namespace kavo
