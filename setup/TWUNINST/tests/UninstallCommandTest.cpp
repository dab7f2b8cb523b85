// Tests of quoting the removal command's program path.
#include <gtest/gtest.h>

#include "UninstallCommand.h"

namespace {

// Compares the whole result of quoteProgramPath with the expected command line. In these cases the
// program path ends at the first ".exe", in either letter case, that a blank, a tab or the end
// follows, so the folder "a.exec" doesn't end it. A path without ".exe" ends at the first blank.
TEST(UninstallCommand, ProgramPathIsQuotedOnce) {
    const struct {
        const char* given;
        const char* started;
    } cases[] = {
        {R"(C:\Program Files\Setup\unins.exe -f C:\x.log)",
         R"("C:\Program Files\Setup\unins.exe" -f C:\x.log)"},
        {R"(C:\WINDOWS\uninst.exe)", R"("C:\WINDOWS\uninst.exe")"},
        {R"(C:\a b\UNINST.EXE	-x)", R"("C:\a b\UNINST.EXE"	-x)"},
        {R"(  C:\a\u.exe  -x)", R"("C:\a\u.exe"  -x)"},
        {R"("C:\a b\u.exe" -x)", R"("C:\a b\u.exe" -x)"},
        {R"(C:\a\uninst -x)", R"("C:\a\uninst" -x)"},
        {R"(C:\a.exec\b.exe -q)", R"("C:\a.exec\b.exe" -q)"},
        {R"(C:\first.exe second.exe)", R"("C:\first.exe" second.exe)"},
        {R"(C:\odd.exe)", R"("C:\odd.exe")"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twuninst::quoteProgramPath(c.given), c.started) << c.given;
}

}  // namespace
