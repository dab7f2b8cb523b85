// drvsetup.exe started as the setup engine starts it: through the stand-in ODBC installer, Wine's
// own installer (which refuses every driver) and with no installer at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace {

using setuptest::BoxSeen;
using setuptest::readFile;
using setuptest::winePath;

constexpr char kCaption[] = "DRVSETUP.EXE ERROR - Press OK to Continue";
constexpr char kBadCommandLine[] =
    "BAD COMMAND LINE\nThis program is used internally by Tessaly Tarnwell Setup.\nIf you see "
    "this message during setup, the ODBC portion of setup has failed.\nIf you have completed "
    "setup, you may safely delete this file.\n";
constexpr char kDriver[] = "Tarnwell 4.x Driver by Veltrane (*.hqb)";

// StandIn and StandInRefuses use the same library; an environment variable makes the second
// refuse. WithoutEntryPoint loads a library that lacks SQLInstallODBC, while Missing makes the
// loading itself fail.
enum class Installer { StandIn, StandInRefuses, WineBuiltin, Missing, WithoutEntryPoint };

struct Case {
    const char* name;
    Installer installer;
    bool infPresent;
    bool emptyCommandLine;  // run from the INF folder with no command line
    DWORD exitCode;
    const char* boxText;  // null: no box
    bool installerCalled;
};

// A folder holding drvsetup.exe and, for the native cases, an ODBCCP32.DLL beside it, and a
// folder with blanks in its name that may hold ODBC.INF.
struct Layout {
    std::string bin, infFolder, log;

    Layout(const Case& c) {
        std::string root = setuptest::scratchFolder(c.name);
        bin = root + "bin\\";
        // The closing backslash is needed: the program appends "ODBC.INF" to its command line
        // without adding a separator.
        infFolder = root + "inf folder\\";
        log = root + "installer.log";
        CreateDirectoryA(bin.c_str(), nullptr);
        CreateDirectoryA(infFolder.c_str(), nullptr);
        CopyFileA(winePath(DRVSETUP_EXE).c_str(), (bin + "drvsetup.exe").c_str(), FALSE);
        if (c.installer == Installer::StandIn || c.installer == Installer::StandInRefuses)
            CopyFileA(winePath(ODBCCP32_STANDIN).c_str(), (bin + "ODBCCP32.DLL").c_str(), FALSE);
        if (c.installer == Installer::WithoutEntryPoint)  // a library with no exports at all
            CopyFileA(winePath(TWRES_DLL).c_str(), (bin + "ODBCCP32.DLL").c_str(), FALSE);
        if (c.infPresent) setuptest::writeFile(infFolder + "ODBC.INF", "[ODBC Drivers]\r\n");
    }
};

// Wine's load order for ODBCCP32 in drvsetup.exe, set in the registry where Wine looks for each
// program's library overrides ("" disables the library).
class InstallerOverride {
  public:
    // Has to stay alive until the program has ended, because the destructor takes the setting away
    // again.
    explicit InstallerOverride(Installer installer) {
        // With "native", Wine loads the ODBCCP32.DLL that Layout copied beside the program instead
        // of its own.
        const char* order = installer == Installer::WineBuiltin ? "builtin"
                            : installer == Installer::Missing   ? ""
                                                                : "native";
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, "odbccp32", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                           static_cast<DWORD>(std::strlen(order) + 1));
            RegCloseKey(key);
        }
    }
    // Deletes the key with its value, so the load order of one case doesn't reach the next.
    ~InstallerOverride() { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

  private:
    static constexpr char kKey[] = "Software\\Wine\\AppDefaults\\drvsetup.exe\\DllOverrides";
};

// The cases follow the order of checks in registerDriver: INF file, library, entry point and the
// installer's answer, each with its own text.
TEST(Drvsetup, RegistrationOutcomes) {
    const Case cases[] = {
        {"stand-in", Installer::StandIn, true, false, 0, nullptr, true},
        {"from its folder", Installer::StandIn, true, true, 0, nullptr, true},
        {"stand-in refuses", Installer::StandInRefuses, true, false, 1, "SQLInstallODBC Failed",
         true},
        {"wine installer", Installer::WineBuiltin, true, false, 1, "SQLInstallODBC Failed", false},
        {"no installer", Installer::Missing, true, false, 1, R"(LoadLibrary "ODBCCP32.DLL" Failed)",
         false},
        {"no entry point", Installer::WithoutEntryPoint, true, false, 1,
         R"(GetProcAddress "SQLInstallODBC" Failed)", false},
        {"no inf", Installer::StandIn, false, false, 1, kBadCommandLine, false},
    };
    for (const auto& c : cases) {
        Layout layout(c);
        InstallerOverride order(c.installer);
        setuptest::RunOptions options;
        options.environment["ODBCCP32_STANDIN_LOG"] = layout.log;
        if (c.installer == Installer::StandInRefuses)
            options.environment["ODBCCP32_STANDIN_FAIL"] = "1";
        // The program path is quoted because the case name in it may contain blanks. The INF
        // folder goes unquoted, since WinMain receives the rest of the line as one text and would
        // keep the quotes.
        std::string command = "\"" + layout.bin + "drvsetup.exe\"";
        // With nothing after the program name, the path becomes plain "ODBC.INF", which is found
        // through the current directory.
        if (c.emptyCommandLine)
            options.currentDirectory = layout.infFolder;
        else
            command += " " + layout.infFolder;
        auto run = setuptest::runProgram(command, options);
        EXPECT_FALSE(run.timedOut) << c.name;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        if (c.boxText) {
            // An ASSERT, so the test stops before boxes[0] is read from an empty list.
            ASSERT_EQ(run.boxes.size(), 1u) << c.name;
            EXPECT_EQ(run.boxes[0].caption, kCaption) << c.name;
            EXPECT_EQ(run.boxes[0].text, c.boxText) << c.name;
        } else {
            EXPECT_TRUE(run.boxes.empty()) << c.name << ": " << run.boxes[0].text;
        }
        std::string log = readFile(layout.log);
        if (c.installerCalled) {
            // The log repeats the path as the installer received it, so it is relative when the
            // command line was empty.
            std::string inf = c.emptyCommandLine ? "ODBC.INF" : layout.infFolder + "ODBC.INF";
            EXPECT_EQ(log, "parent=set\ninf=" + inf + "\nsource=none\ndriver=" + kDriver + "\n")
                << c.name;
        } else {
            EXPECT_EQ(log, "") << c.name;
        }
    }
}

TEST(Drvsetup, CommandLineTooLongForThePathIsRefused) {
    Case c{"long", Installer::StandIn, true, false, 1, kBadCommandLine, false};
    Layout layout(c);
    InstallerOverride order(c.installer);
    setuptest::RunOptions options;
    options.environment["ODBCCP32_STANDIN_LOG"] = layout.log;
    // The folder plus "ODBC.INF" and its NUL no longer fit the 512-character path.
    for (std::size_t length : {504u, 700u, 5000u}) {
        // The 1 taken off leaves room for the closing backslash, so the folder text has exactly
        // the given length.
        std::string folder =
            layout.infFolder + std::string(length - layout.infFolder.size() - 1, 'x') + "\\";
        auto run = setuptest::runProgram("\"" + layout.bin + "drvsetup.exe\" " + folder, options);
        EXPECT_EQ(run.exitCode, 1u) << length;
        ASSERT_EQ(run.boxes.size(), 1u) << length;
        EXPECT_EQ(run.boxes[0].text, kBadCommandLine) << length;
    }
    // Checked once after all three runs: none of them got as far as the installer.
    EXPECT_EQ(readFile(layout.log), "");
}

}  // namespace
