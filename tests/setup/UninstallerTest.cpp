// TWUNINST.exe started as the uninstall command: its checks, its confirmation, the registry
// clean-up and the start of the removal command (a test program that leaves a marker file).
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace {

using setuptest::readFile;
using setuptest::winePath;

// Runs the uninstaller as a child process against registry keys that the test itself creates under
// HKEY_LOCAL_MACHINE, then compares exit code, message boxes, remaining keys and the marker file.
// A test seeds the keys with install or setValue, builds a RemovalCommand, and passes its command
// line to runUninstaller. The registry is state shared by the whole machine, so install starts by
// clearing these keys and the fixture clears them again after each test. The process needs write
// access to that hive.
constexpr char kMaker[] = "Software\\Tessaly";
constexpr char kProduct[] = "Software\\Tessaly\\Tarnwell";
constexpr char kUninstallEntry[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwell 4.2.1";

constexpr char kConfirm[] =
    "This program will delete the Local Tarnwell Server files\nand remove all Tarnwell related "
    "items from the registry.\n\nChoose OK to confirm this operation or Cancel to quit.";
// Compared character for character with the box the program shows, so spelling, blanks and line
// breaks here must follow the program.
constexpr char kServerRunning[] =
    "Uninstall has detected that theLocal Tarnwell Server is running.\nYou must shut the server "
    "down before you can uninstall.\n\nClick OK to exit Uninstall.";
constexpr char kBadCommandLine[] =
    "Invalid command line.\nSee the Tarnwell Documentation for information\non removing "
    "Tarnwell.";

// Every key below HKLM\Software\Tessaly with its string values, by path.
using Snapshot = std::map<std::string, std::map<std::string, std::string>>;

// Walks depth first and adds one map entry per key, under its full path from parent. A key that
// cannot be opened adds nothing, so an absent tree gives an empty snapshot. Value types are not
// recorded.
void snapshotKey(HKEY parent, const std::string& path, Snapshot& out) {
    HKEY key;
    if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // Creates the entry even when the key has no values; without it the empty Admin key would be
    // invisible to a comparison.
    auto& values = out[path];
    char name[256];
    BYTE data[512];
    for (DWORD i = 0;; ++i) {
        // Both lengths are in-out: the call overwrites them with the sizes found, so they must be
        // reset to the buffer sizes on each round.
        DWORD nameLength = sizeof name, dataLength = sizeof data;
        if (RegEnumValueA(key, i, name, &nameLength, nullptr, nullptr, data, &dataLength) !=
            ERROR_SUCCESS)
            break;
        // The length includes the stored NUL, so a UseCount of "3" is kept as two characters.
        values[name] = std::string(reinterpret_cast<char*>(data), dataLength);
    }
    // Names are collected first so that this key can be closed before the recursion opens the next
    // level.
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.push_back(name);
    }
    RegCloseKey(key);
    for (const auto& child : children) snapshotKey(parent, path + "\\" + child, out);
}

// The uninstall entry lies outside the maker's key and is not covered here; tests check it
// separately with keyExists.
Snapshot snapshot() {
    Snapshot result;
    snapshotKey(HKEY_LOCAL_MACHINE, kMaker, result);
    return result;
}

bool keyExists(const char* path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Creates missing parent keys on the way. A null name makes the key alone, without a value. The
// ASSERT leaves only this helper, so the calling test goes on after a failure.
void setValue(const std::string& path, const char* name, const std::string& value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (name)
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// Results are ignored because the keys may already be gone. The plain delete suffices for the
// uninstall entry, which gets no subkeys here.
void clearRegistry() {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kMaker);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMaker);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallEntry);
}

// An installed server: the product key with nested subkeys, the Admin key and the uninstall entry.
void install(const char* useCount) {
    clearRegistry();
    // With a null count the value is left out, but the product key still comes into being as the
    // parent of CurrentVersion.
    if (useCount) setValue(kProduct, "UseCount", useCount);
    setValue(std::string(kProduct) + "\\CurrentVersion", "RootDirectory", "C:\\Tarnhold");
    setValue(std::string(kProduct) + "\\CurrentVersion\\Admin", nullptr, "");
    setValue(std::string(kProduct) + "\\CurrentVersion\\Clients\\Local", "Name", "local");
    setValue(kUninstallEntry, "UninstallString", "TWUNINST.exe");
}

// The removal command lives in a folder with a blank in its name; a program at the shorter path
// "...\prog.exe" would be started instead if the path were not quoted.
struct RemovalCommand {
    std::string folder, marker, command;

    RemovalCommand() {
        folder = setuptest::scratchFolder("uninstall");
        CreateDirectoryA((folder + "prog dir").c_str(), nullptr);
        std::string program = folder + "prog dir\\remove.exe";
        CopyFileA(winePath(MARKER_EXE).c_str(), program.c_str(), FALSE);
        CopyFileA(winePath(MARKER_EXE).c_str(), (folder + "prog.exe").c_str(), FALSE);
        marker = folder + "ran.txt";
        // The path stays unquoted although it contains a blank, so it is up to the uninstaller to
        // start remove.exe and not prog.exe.
        command = program + " -f " + marker;
    }

    // The marker program runs on after TWUNINST has ended: wait for its file.
    std::string waitForMarker() const {
        // Gives up after 200 waits of 50 ms, about 10 seconds.
        for (int i = 0; i < 200 && !setuptest::fileExists(marker); ++i) Sleep(50);
        return readFile(marker);
    }
};

// Only the uninstaller's own path is quoted; the command follows exactly as given. The buttons are
// the answers to the message boxes in order, and tests without a list expect the confirmation to
// be accepted.
setuptest::RunResult runUninstaller(const std::string& command, std::vector<int> buttons = {}) {
    setuptest::RunOptions options;
    options.buttons = std::move(buttons);
    std::string line = "\"";
    line += winePath(TWUNINST_EXE);
    line += "\" ";
    line += command;
    return setuptest::runProgram(line, options);
}

class Uninstaller : public testing::Test {
  protected:
    // Runs after a failed ASSERT too, so one test's keys do not reach the next.
    void TearDown() override { clearRegistry(); }
};

TEST_F(Uninstaller, SharedServerIsCountedDownAndTheCommandStarted) {
    install("3");
    Snapshot before = snapshot();
    RemovalCommand removal;
    auto run = runUninstaller(removal.command);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Confirm Uninstall");
    EXPECT_EQ(run.boxes[0].text, kConfirm);
    // Turns the earlier snapshot into the expected one: 3 becomes 2, and every other key and value
    // must be unchanged.
    before[kProduct]["UseCount"] = std::string("2", 2);  // the text and its NUL
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(keyExists(kUninstallEntry));
    std::string ran = removal.waitForMarker();
    EXPECT_NE(ran.find("module=" + removal.folder + "prog dir\\remove.exe\n"), std::string::npos)
        << ran;
    EXPECT_NE(ran.find("product=present\n"), std::string::npos) << ran;
}

TEST_F(Uninstaller, LastInstallationRemovesEveryKeyBeforeTheCommandRuns) {
    // A count that is not a number is expected to be treated like 1, the last installation.
    for (const char* count : {"1", "abc"}) {
        install(count);
        RemovalCommand removal;
        auto run = runUninstaller(removal.command);
        EXPECT_EQ(run.exitCode, 0u) << count;
        EXPECT_EQ(run.boxes.size(), 1u) << count;
        EXPECT_FALSE(keyExists(kProduct)) << count;
        EXPECT_FALSE(keyExists(kMaker)) << count;
        EXPECT_FALSE(keyExists(kUninstallEntry)) << count;
        std::string ran = removal.waitForMarker();
        EXPECT_NE(ran.find("prog dir\\remove.exe"), std::string::npos) << ran;
        // The marker reports the product key as absent, which shows that the keys were gone by the
        // time the command looked.
        EXPECT_NE(ran.find("product=absent\n"), std::string::npos) << ran;
    }
}

TEST_F(Uninstaller, MakerKeyStaysWhileAnotherProductUsesIt) {
    install("1");
    // Must follow install, which wipes everything below the maker's key.
    setValue(std::string(kMaker) + "\\Other Product", "Version", "1");
    RemovalCommand removal;
    auto run = runUninstaller(removal.command);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(keyExists(kProduct));
    EXPECT_TRUE(keyExists("Software\\Tessaly\\Other Product"));
    EXPECT_FALSE(removal.waitForMarker().empty());
}

TEST_F(Uninstaller, UninstallEntryGoesEvenWithoutTheProductKey) {
    clearRegistry();
    setValue(kUninstallEntry, "UninstallString", "TWUNINST.exe");
    RemovalCommand removal;
    auto run = runUninstaller(removal.command);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(keyExists(kUninstallEntry));
    EXPECT_FALSE(removal.waitForMarker().empty());
}

// Paths that end before anything is changed or started.
TEST_F(Uninstaller, NothingChangesWhenItStopsEarly) {
    // Shared by all cases, so the single marker check at the end covers each run that was given
    // this command.
    RemovalCommand removal;
    // The nine characters are the eight of C:\a.exe plus the trailing blank. The last case
    // confirms and still expects an intact registry: a command that cannot start must cost no
    // keys.
    const struct {
        const char* name;
        std::string command;
        bool serverRunning;
        int button;
        DWORD exitCode;
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    } cases[] = {
        {"cancelled", removal.command, false, IDCANCEL, 0, {{"Confirm Uninstall", kConfirm}}},
        {"9 characters", "C:\\a.exe ", false, IDOK, 0, {{"Tarnwell Uninstall", kBadCommandLine}}},
        {"server running",
         removal.command,
         true,
         IDOK,
         0,
         {{"Tarnwell Uninstall Error", kServerRunning}}},
        {"command does not start",
         "C:\\no such folder\\remove.exe -f x",
         false,
         IDOK,
         static_cast<DWORD>(-1),
         {{"Confirm Uninstall", kConfirm},
          {"Error Creating process", "C:\\no such folder\\remove.exe -f x"}}},
    };
    for (const auto& c : cases) {
        // With a count of 1 a completed run would delete the whole product, so a wrongly continued
        // run shows up in the snapshot.
        install("1");
        Snapshot before = snapshot();
        HWND server = nullptr;
        if (c.serverRunning) {
            // A window of this class, owned by the test process, plays the running server and has
            // to exist while the uninstaller runs.
            WNDCLASSA serverClass = {};
            serverClass.lpfnWndProc = DefWindowProcA;
            serverClass.hInstance = GetModuleHandleA(nullptr);
            serverClass.lpszClassName = "TW_Server";
            RegisterClassA(&serverClass);
            server = CreateWindowA("TW_Server", "server", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                   nullptr, serverClass.hInstance, nullptr);
            ASSERT_TRUE(server);
        }
        // The second answer serves the error box that follows the confirmation when the command
        // does not start.
        auto run = runUninstaller(c.command, {c.button, IDOK});
        // Comes before the ASSERT below, which could leave the test with the window still open.
        if (server) DestroyWindow(server);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        ASSERT_EQ(run.boxes.size(), c.boxes.size()) << c.name;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(run.boxes[i].caption, c.boxes[i].first) << c.name;
            EXPECT_EQ(run.boxes[i].text, c.boxes[i].second) << c.name;
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_TRUE(keyExists(kUninstallEntry)) << c.name;
    }
    // The marker would be written after the uninstaller has ended, so a wrongly started command
    // gets time to leave it.
    Sleep(300);
    EXPECT_FALSE(setuptest::fileExists(removal.marker));
}

}  // namespace
