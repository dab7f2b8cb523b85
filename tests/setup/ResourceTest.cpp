// TWRES's string table, the strings of drvsetup and TWUNINST, and the version resource of all four
// setup files, read through the platform's own resource look-ups.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "SetupStrings.h"

namespace {

using setuptest::winePath;

// The string resource as stored: its length counts every character, embedded NULs included.
std::wstring rawString(HMODULE module, UINT id) {
    // With a buffer size of 0, LoadStringW copies nothing and stores a pointer to the resource
    // itself in the variable passed as the buffer, hence the cast of its address.
    const wchar_t* text = nullptr;
    int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    // The stored characters carry no terminator, so the length must bound the copy. The copy also
    // lets the result outlive the module's handle. An absent id gives length 0 and so an empty
    // string.
    return length > 0 ? std::wstring(text, length) : std::wstring();
}

// Reads a string the way a caller with a buffer of chars bytes would. The size includes the
// terminating NUL, so at most chars - 1 characters come back.
std::string loadA(HMODULE module, UINT id, int chars = 1024) {
    // The filler is not NUL, so a returned length that runs past the copied text brings stray
    // bytes into the result and fails the comparison.
    std::string buffer(chars, '\x7f');
    int length = LoadStringA(module, id, buffer.data(), chars);
    return buffer.substr(0, length);
}

// Holds a module for the length of a scope. The handle is null when loading fails, so each test
// asserts it before any look-up.
struct Module {
    HMODULE handle;
    // Loading as a data file maps the module for resource look-ups without running its entry
    // point, so the two programs can be opened the same way as the DLLs.
    explicit Module(const std::string& path)
        : handle(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module() {
        if (handle) FreeLibrary(handle);
    }
};

// Walks a range of ids wider than the table, so that a string under an unlisted id fails the test
// just as a wrong or absent one does.
TEST(SetupStrings, TwresAnswersEveryTextExactlyAndNothingElse) {
    Module twres(winePath(TWRES_DLL));
    ASSERT_TRUE(twres.handle);
    std::map<unsigned, std::string> expected(std::begin(setuptest::kSetupStrings),
                                             std::end(setuptest::kSetupStrings));
    // Building the map drops a second entry with the same id, so this count also catches a
    // duplicate in the table. It has to change along with the table.
    ASSERT_EQ(expected.size(), 164u);
    int present = 0;
    for (unsigned id = 0; id <= 1100; ++id) {
        // Each id is read twice: the raw form gives the true stored length, the ANSI form gives
        // what a caller receives.
        std::wstring raw = rawString(twres.handle, id);
        std::string text = loadA(twres.handle, id);
        // Counts by stored length, so a string is counted whatever its wording.
        if (!raw.empty()) ++present;
        auto it = expected.find(id);
        if (it != expected.end()) {
            EXPECT_EQ(text, it->second) << "id " << id;
            // The expected text was built from a C string and ends at its first NUL. A stored
            // string with a NUL inside or at its end would therefore be longer than the expected
            // one.
            EXPECT_EQ(raw.size(), it->second.size()) << "id " << id << " holds a NUL";
        } else if (std::count(std::begin(setuptest::kDeploymentToolStrings),
                              std::end(setuptest::kDeploymentToolStrings), id)) {
            // These texts have no fixed wording here. More than ten characters is enough, and the
            // next check rules out a difference between the stored and the copied length.
            EXPECT_GT(text.size(), 10u) << "id " << id;
            EXPECT_EQ(raw.size(), text.size()) << "id " << id;
        } else {
            EXPECT_EQ(text, "") << "id " << id;
        }
    }
    // 164 listed texts and the 6 of the deployment tool make 170.
    EXPECT_EQ(present, 170);
    // The install path is spelled out once more as a raw literal, which checks its single
    // backslashes independently of the escaped form in the table.
    EXPECT_EQ(loadA(twres.handle, 406), R"(\Program Files\Tessaly\Tarnhold)");
}

TEST(SetupStrings, LongTextIsCutToTheCallersBuffer) {
    Module twres(winePath(TWRES_DLL));
    ASSERT_TRUE(twres.handle);
    // Here 1024 is the id of "ODBC Setup Complete" and 5 the buffer size: four characters and the
    // terminator fit, which leaves "ODBC".
    EXPECT_EQ(loadA(twres.handle, 1024, 5), "ODBC");
}

TEST(SetupStrings, DrvsetupAndUninstallerTexts) {
    // The raw text is a std::string because a C string could not hold a NUL as part of its value.
    // Id 3 of drvsetup needs that: 39 characters and one stored NUL make its length of 40.
    const struct {
        const char* file;
        UINT id;
        std::string raw;  // as stored, NULs included
    } cases[] = {
        {DRVSETUP_EXE, 1, "DRVSETUP.EXE ERROR - Press OK to Continue"},
        {DRVSETUP_EXE, 2,
         "BAD COMMAND LINE\nThis program is used internally by Tessaly Tarnwell Setup.\nIf you "
         "see this message during setup, the ODBC portion of setup has failed.\nIf you have "
         "completed setup, you may safely delete this file.\n"},
        {DRVSETUP_EXE, 3, std::string("Tarnwell 4.x Driver by Veltrane (*.hqb)\0", 40)},
        {DRVSETUP_EXE, 4, R"(LoadLibrary "ODBCCP32.DLL" Failed)"},
        {DRVSETUP_EXE, 5, R"(GetProcAddress "SQLInstallODBC" Failed)"},
        {DRVSETUP_EXE, 6, "SQLInstallODBC Failed"},
        {DRVSETUP_EXE, 7, "Tarnwell ODBC Setup"},
        {DRVSETUP_EXE, 8, "Gerneral Error. Possibly be out of memory or resources."},
        {TWUNINST_EXE, 2, "Tarnwell Uninstall Error"},
        {TWUNINST_EXE, 4, "Tarnwell Uninstall"},
        {TWUNINST_EXE, 5, "Error Creating process"},
        {TWUNINST_EXE, 7, "Confirm Uninstall"},
        {TWUNINST_EXE, 8, "GetVersionEx failed in function WinMain"},
        {TWUNINST_EXE, 13,
         "The account you are using does not have\nthe rights required to uninstall the "
         "Tarnwell Server.\n\n\nIn order to uninstall Tarnwell, you must use an\naccount which "
         "has administrative rights.\n\n Click OK to exit Uninstall."},
    };
    for (const auto& c : cases) {
        Module module(winePath(c.file));
        ASSERT_TRUE(module.handle) << c.file;
        std::wstring raw = rawString(module.handle, c.id);
        // Narrowing each wide character on its own is enough because the expected texts are plain
        // ASCII. Comparing std::string objects takes in the NULs, which the C string comparison
        // below stops at.
        EXPECT_EQ(std::string(raw.begin(), raw.end()), c.raw) << c.file << " " << c.id;
        // LoadStringA copies the stored characters; the text reads up to the first NUL.
        EXPECT_STREQ(loadA(module.handle, c.id).c_str(), c.raw.c_str()) << c.file << " " << c.id;
    }
}

// Looks up one named string in a version block. The eight hex digits in the path select the
// language and code page of the string table, so a resource filed under another pair counts as
// missing.
std::string versionString(const std::vector<char>& info, const char* name) {
    std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
    char* value = nullptr;
    UINT length = 0;
    // On success value points into info, so the buffer must stay alive until the text is copied.
    // The marker returned on failure keeps an absent name apart from one that is present but
    // empty.
    if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        return "<missing>";
    // With length 0 the pointer is not read at all.
    return length ? std::string(value) : std::string();
}

TEST(SetupVersion, AllFourFilesCarryTheSameVersion) {
    const struct {
        const char* file;
        DWORD type;
    } files[] = {{TWRES_DLL, VFT_DLL},
                 {TWINST_DLL, VFT_DLL},
                 {DRVSETUP_EXE, VFT_APP},
                 {TWUNINST_EXE, VFT_APP}};
    for (const auto& f : files) {
        std::string path = winePath(f.file);
        DWORD handle = 0;
        // The size call comes first because the caller supplies the buffer; 0 means that the file
        // has no readable version resource.
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << f.file;
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The query "\\" selects the root block with the fixed, language-independent numbers. The
        // pointer it yields lies inside info and is not freed.
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        // Each DWORD packs two parts of the version, high word first: 0x00040002 is 4.2 and
        // 0x00010000 is 1.0, together 4.2.1.0.
        EXPECT_EQ(fixed->dwFileVersionMS, 0x00040002u) << f.file;
        EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u) << f.file;
        EXPECT_EQ(fixed->dwProductVersionMS, 0x00040002u) << f.file;
        EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u) << f.file;
        EXPECT_EQ(fixed->dwFileType, f.type) << f.file;
        EXPECT_EQ(versionString(info, "CompanyName"), "Tessaly International") << f.file;
        EXPECT_EQ(versionString(info, "FileDescription"), "Tarnwell Server") << f.file;
        EXPECT_EQ(versionString(info, "FileVersion"), "WI-V4.2.1") << f.file;
        EXPECT_EQ(versionString(info, "InternalName"), "TWWI95") << f.file;
        EXPECT_EQ(versionString(info, "ProductVersion"), "4.2.1") << f.file;
        // The name must exist with an empty value; if it were absent, versionString would return
        // "<missing>" and the check would fail.
        EXPECT_EQ(versionString(info, "ProductName"), "") << f.file;
    }
}

}  // namespace
