// TWINST.DLL loaded as the setup engine loads it: the services-file check against the system's
// own sockets library, the services line, the administrator test and the dialog templates.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace {

using setuptest::readFile;
using setuptest::writeFile;

using CheckFn = int(WINAPI*)(const char*, const char*, int);
using AddFn = int(WINAPI*)(const char*, const char*, int, const char*, const char*, const char*);
using IsAdminFn = int(WINAPI*)();

// Loads the DLL afresh for each test and looks up its three functions by name. googletest skips
// the test body when an assertion in SetUp fails, so the bodies can call the pointers without
// checking them.
class TwinstTest : public testing::Test {
  protected:
    void SetUp() override {
        dll_ = LoadLibraryA(setuptest::winePath(TWINST_DLL).c_str());
        ASSERT_TRUE(dll_);
        // The step through void* avoids the warning that gcc's -Wcast-function-type gives for a
        // direct cast between unlike function pointer types. The signature is taken on trust by
        // the cast, so the aliases above must match the DLL's parameters and calling convention.
        check = reinterpret_cast<CheckFn>(
            reinterpret_cast<void*>(GetProcAddress(dll_, "TWCheckIPServicesEntry")));
        add = reinterpret_cast<AddFn>(
            reinterpret_cast<void*>(GetProcAddress(dll_, "TWAddIPServicesEntry")));
        isAdmin =
            reinterpret_cast<IsAdminFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "IsAdmin")));
        // GetProcAddress matches names exactly, including case, so an export under a decorated
        // name would leave a null pointer and stop here.
        ASSERT_TRUE(check && add && isAdmin);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no module to free.
        if (dll_) FreeLibrary(dll_);
    }

    HMODULE dll_ = nullptr;
    CheckFn check = nullptr;
    AddFn add = nullptr;
    IsAdminFn isAdmin = nullptr;
};

// The services file that the sockets library reads, replaced for one test and then restored.
class SystemServicesFile {
  public:
    // Only saves the present contents; the test itself writes its own lines to path. Tests that
    // use this class must not run at the same time in one Windows environment, as they would share
    // a single file.
    SystemServicesFile() {
        char system[MAX_PATH];
        GetSystemDirectoryA(system, MAX_PATH);
        path = std::string(system) + "\\drivers\\etc\\services";
        original_ = readFile(path);
    }
    // Runs on an early return from a failed ASSERT as well, so the next test finds the saved
    // contents again.
    ~SystemServicesFile() { writeFile(path, original_); }
    std::string path;

  private:
    std::string original_;
};

TEST_F(TwinstTest, ExportsAnswerByOrdinal) {
    const char* names[] = {"TWCheckIPServicesEntry", "TWAddIPServicesEntry", "IsAdmin"};
    // Ordinals start at 1 and the array at 0, hence the minus one. Two null results cannot pass as
    // equal, because SetUp has already resolved all three names.
    for (int ordinal = 1; ordinal <= 3; ++ordinal)
        EXPECT_EQ(GetProcAddress(dll_, MAKEINTRESOURCEA(ordinal)),
                  GetProcAddress(dll_, names[ordinal - 1]))
            << names[ordinal - 1];
}

TEST_F(TwinstTest, ServicesEntryRoundTripKeepsTheOtherLines) {
    SystemServicesFile services;
    // Mixed line ends and no line end after the last line.
    const std::string seed = "# test services\r\necho 7/tcp\nhttp 80/tcp www\r\n\r\nlast 9/udp";
    writeFile(services.path, seed);
    // 0 is the answer when neither the service name nor the port is taken for the protocol.
    EXPECT_EQ(check("hqv_db", "tcp", 3050), 0);
    EXPECT_EQ(add(services.path.c_str(), "hqv_db", 3050, "tcp", nullptr, nullptr), 1);
    // The seed has no final line end, so a "\r\n" goes in before the new entry; without it the
    // entry would run on from "last 9/udp". All earlier bytes, mixed line ends included, stay as
    // they were.
    EXPECT_EQ(readFile(services.path), seed + "\r\nhqv_db           3050/tcp    \r\n");
    // The same question that gave 0 before the add now gives 1, so the written line can be found
    // by the check and not just seen in the file.
    EXPECT_EQ(check("hqv_db", "tcp", 3050), 1);
    // 3050 + 65536 is 68586, whose low 16 bits are 3050 again.
    EXPECT_EQ(check("hqv_db", "tcp", 3050 + 0x10000), 1);  // only the low 16 bits count
    // The name is now present for tcp but with port 3050, and a name found under another port
    // answers -5.
    EXPECT_EQ(check("hqv_db", "tcp", 3051), -5);
    EXPECT_EQ(check("echo", "tcp", 7), 1);
}

TEST_F(TwinstTest, CheckResults) {
    SystemServicesFile services;
    // 3088 is 0x0C10: a port whose low byte is below 0x80.
    writeFile(services.path, "other_db         3088/tcp\r\nhqv_db           3050/udp\r\n");
    // Traced against the two lines above: tcp 3088 belongs to other_db while hqv_db has no tcp
    // entry, so -6; tcp 3072 has neither name nor port, so 0; udp 3050 matches fully, so 1; udp
    // 3088 finds the name with port 3050, so -5. An unknown protocol gives -1, an empty or null
    // argument -7.
    const struct {
        const char* service;
        const char* protocol;
        int port;
        int status;
    } cases[] = {
        {"hqv_db", "tcp", 3088, -6},
        {"hqv_db", "tcp", 3072, 0},
        {"hqv_db", "udp", 3050, 1},
        {"hqv_db", "udp", 3088, -5},
        {"hqv_db", "no_such_proto", 3050, -1},
        {"hqv_db", "", 3050, -7},
        {"", "tcp", 3050, -7},
        {nullptr, "tcp", 3050, -7},
        {"hqv_db", nullptr, 3050, -7},
    };
    // The message prints null as "(null)", which tells it apart from the empty string case.
    for (const auto& c : cases)
        EXPECT_EQ(check(c.service, c.protocol, c.port), c.status)
            << (c.service ? c.service : "(null)") << " " << (c.protocol ? c.protocol : "(null)")
            << " " << c.port;
}

TEST_F(TwinstTest, AddWritesTheLineWhereReadersSeeIt) {
    const std::string folder = setuptest::scratchFolder("services");
    const std::string line = "hqv_db           3050/tcp    ";
    // Each case gives the file before and after the call. Where the file does not end in a line
    // end, as with the empty one, a "\r\n" goes before the entry. A Ctrl-Z (0x1A) marks the end of
    // text for some readers, so the entry must go in front of it and the mark must stay last. A
    // line break in an alias or comment could start a second entry, such as "evil 1/tcp", so it is
    // refused with -7.
    const struct {
        const char* name;
        std::string before;
        const char* aliases;
        const char* comment;
        int status;
        std::string after;
    } cases[] = {
        {"empty", "", nullptr, nullptr, 1, "\r\n" + line + "\r\n"},
        {"ended", "a 1/tcp\r\n", nullptr, "Tarnwell", 1, "a 1/tcp\r\n" + line + "# Tarnwell\r\n"},
        {"aliases", "a 1/tcp\r\n", "hqv", nullptr, 1, "a 1/tcp\r\n" + line + "hqv           \r\n"},
        {"ctrl-z", "a 1/tcp\r\n\x1a", nullptr, nullptr, 1, "a 1/tcp\r\n" + line + "\r\n\x1a"},
        {"unended ctrl-z", "a 1/tcp\x1a", nullptr, nullptr, 1, "a 1/tcp\r\n" + line + "\r\n\x1a"},
        {"line break in comment", "a 1/tcp\r\n", nullptr, "x\r\nevil 1/tcp", -7, "a 1/tcp\r\n"},
        {"line break in aliases", "a 1/tcp\r\n", "x\ny", nullptr, -7, "a 1/tcp\r\n"},
    };
    for (const auto& c : cases) {
        // The case name doubles as the file name, so names must be unique; the folder already ends
        // in a backslash.
        std::string path = folder + c.name;
        writeFile(path, c.before);
        EXPECT_EQ(add(path.c_str(), "hqv_db", 3050, "tcp", c.aliases, c.comment), c.status)
            << c.name;
        // Compared for the refused cases too, where the file must keep its bytes.
        EXPECT_EQ(readFile(path), c.after) << c.name;
    }
    std::string missing = folder + "missing";
    // Adding to a file that does not exist answers -8 and must not create one.
    EXPECT_EQ(add(missing.c_str(), "hqv_db", 3050, "tcp", nullptr, nullptr), -8);
    EXPECT_FALSE(setuptest::fileExists(missing));
    // Uses a file that the loop has written, so -7 in the calls below comes from the bad argument
    // and not from an absent file.
    std::string path = folder + "ended";
    EXPECT_EQ(add(nullptr, "hqv_db", 3050, "tcp", nullptr, nullptr), -7);
    EXPECT_EQ(add(path.c_str(), "", 3050, "tcp", nullptr, nullptr), -7);
    EXPECT_EQ(add(path.c_str(), "hqv_db", 3050, "", nullptr, nullptr), -7);
    EXPECT_EQ(add(path.c_str(), "hqv\ndb", 3050, "tcp", nullptr, nullptr), -7);
}

TEST_F(TwinstTest, IsAdminAnswersForTheWineAccount) {
    // Depends on the account that runs the tests: it must count as an administrator there.
    EXPECT_EQ(isAdmin(), 1);
}

// One control of a dialog template, in dialog units; a null text is not compared.
struct ControlCase {
    int id;
    const char* className;
    const char* text;
    // The right and bottom fields hold width and height, as in a template, and not the far edges.
    RECT units;
    bool visible;
    DWORD style;  // bits that must be set
};

// FALSE leaves each message to the dialog manager's default handling, so the controls keep the
// texts and states that the template gave them.
INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Passed by address through the LPARAM of the enumeration: id and text go in, and found stays null
// when nothing matches.
struct FindControl {
    int id;
    const char* text;
    HWND found;
};

BOOL CALLBACK matchControl(HWND control, LPARAM param) {
    auto* find = reinterpret_cast<FindControl*>(param);
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    // The id alone is not enough: in dialog 1000 the group box "Destination Directory" and the
    // labels "Available:" and "Required:" share the id 0xFFFF, and only the text tells them apart.
    if (GetDlgCtrlID(control) == find->id && (!find->text || std::strcmp(text, find->text) == 0)) {
        find->found = control;
        // FALSE ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

// Compares live child windows with the table. The count comes first because the look-ups by id
// would never notice an extra control.
void expectControls(HWND dialog, const std::vector<ControlCase>& controls) {
    int count = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    EXPECT_EQ(count, static_cast<int>(controls.size()));
    for (const auto& c : controls) {
        std::string label = std::to_string(c.id) + " " + (c.text ? c.text : "");
        FindControl find{c.id, c.text, nullptr};
        // EnumChildWindows returns only after its last callback, so passing the address of a local
        // is sound.
        EnumChildWindows(dialog, matchControl, reinterpret_cast<LPARAM>(&find));
        if (!find.found) {
            ADD_FAILURE() << "no control " << label;
            // Goes on to the next control, so one run reports each mismatch and no null handle
            // reaches the calls below.
            continue;
        }
        char className[64] = "";
        GetClassNameA(find.found, className, sizeof className);
        // Window class names do not depend on case, so the comparison ignores it.
        EXPECT_STRCASEEQ(className, c.className) << label;
        // The dialog manager converts position and size each on its own.
        RECT expected = c.units;
        // Scales all four fields while right and bottom are still width and height; the edges are
        // added up in pixels afterwards. The order matters because of rounding: at 1.5 pixels a
        // unit, x 1 and width 1 each round to 2 and put the edge at 4, while converting an edge at
        // 2 units would give 3.
        MapDialogRect(dialog, &expected);
        expected.right += expected.left;
        expected.bottom += expected.top;
        RECT actual;
        GetWindowRect(find.found, &actual);
        // A null source window means screen coordinates. The rectangle is passed as its two corner
        // points and comes back relative to the dialog's client area, like the template's
        // positions.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left) << label;
        EXPECT_EQ(actual.top, expected.top) << label;
        // The mask is applied whatever the control's class. It does not mistake the other entries
        // for etched lines: BS_GROUPBOX leaves 7 in these bits and the list box flags leave 9,
        // while SS_ETCHEDHORZ is 16.
        if ((c.style & SS_TYPEMASK) != SS_ETCHEDHORZ) {  // an etched line sizes itself
            EXPECT_EQ(actual.right, expected.right) << label;
            EXPECT_EQ(actual.bottom, expected.bottom) << label;
        }
        LONG style = GetWindowLongA(find.found, GWL_STYLE);
        // Reads the control's own style bit. IsWindowVisible would also ask the parent and answer
        // no for each control of dialog 1000, which is created hidden.
        EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible) << label;
        // Checks only that the listed bits are set; further bits do not matter, and 0 passes for
        // any style.
        EXPECT_EQ(style & c.style, c.style) << label;
    }
}

// GetObjectA describes the logical font, so this is the face that the dialog asked for even where
// the system draws with a substitute. If the dialog has no font of its own, the zeroed structure
// yields an empty name.
std::string fontName(HWND dialog) {
    LOGFONTA font = {};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfFaceName;
}

// The exact text that both templates must store for control 1200. The test of the live dialogs
// does not compare that control's text; StoredStylesAndBitmapReference does.
constexpr char kPicture[] = "@10550;1;1;0,128,128;0,128,128";

struct DialogCase {
    int id;
    const char* caption;
    bool visible;
    std::vector<ControlCase> controls;
};

TEST_F(TwinstTest, DialogTemplates) {
    // The list box keeps these bits; its border and scroll bars are checked in the template.
    const DWORD list = LBS_NOTIFY | LBS_MULTIPLESEL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS |
                       LBS_NOINTEGRALHEIGHT | WS_TABSTOP;
    const int none = 0xFFFF;  // controls without an id of their own
    const char* selectText =
        "Select the components you want to install, clear the components you do not want to "
        "install.";
    const char* errorText = "Error. Contact Tessaly support if you see this text";
    // clang-format off
    const DialogCase dialogs[] = {
        {1000, "Select Components", false, {
            {711, "Static", selectText, {100, 8, 208, 16}, true, 0},
            {1001, "Static", "&Components", {100, 24, 124, 8}, true, 0},
            {401, "ListBox", nullptr, {100, 36, 208, 52}, true, list},
            {11, "Button", "Description", {100, 92, 208, 28}, true, BS_GROUPBOX},
            {712, "Static", errorText, {103, 100, 200, 16}, true, 0},
            {none, "Button", "Destination Directory", {100, 121, 208, 26}, true, BS_GROUPBOX},
            {715, "Static", "ERROR", {106, 132, 142, 10}, true, 0},
            {196, "Button", "B&rowse...", {255, 130, 50, 14}, true, 0},
            {195, "Button", "&Drives...", {255, 157, 50, 14}, true, 0},
            {10, "Button", "Disk Space", {100, 149, 208, 25}, true, BS_GROUPBOX},
            {none, "Static", "Available:", {108, 161, 34, 8}, true, 0},
            {717, "Static", "0 K", {144, 161, 34, 8}, true, 0},
            {none, "Static", "Required:", {182, 161, 32, 8}, true, 0},
            {1000, "Static", "0 K", {216, 161, 34, 8}, true, 0},
            {716, "Static", "0K", {234, 230, 34, 8}, true, 0},
            {1200, "Static", nullptr, {10, 10, 80, 160}, true, SS_BITMAP},
            {1300, "Static", nullptr, {8, 180, 302, 1}, true, SS_ETCHEDHORZ},
            {12, "Button", "< &Back", {147, 185, 50, 14}, true, 0},
            {1, "Button", "&Next >", {197, 185, 50, 14}, true, BS_DEFPUSHBUTTON},
            {9, "Button", "Cancel", {255, 185, 50, 14}, true, 0},
            {2, "Button", "C", {164, 225, 50, 14}, false, 0},
        }},
        {1001, " ", true, {
            {1000, "Static", " ", {100, 10, 205, 158}, true, 0},
            {12, "Button", " ", {147, 185, 50, 14}, true, 0},
            {1, "Button", " ", {197, 185, 50, 14}, true, BS_DEFPUSHBUTTON},
            {9, "Button", "Cancel", {255, 185, 50, 14}, true, 0},
            {1200, "Static", nullptr, {10, 10, 80, 160}, true, SS_BITMAP},
            {1300, "Static", nullptr, {10, 178, 295, 1}, true, SS_ETCHEDHORZ},
        }},
    };
    // clang-format on
    for (const auto& d : dialogs) {
        // Creates a modeless dialog, which returns at once and needs no message loop. The DLL's
        // handle is the instance, so the template comes from TWINST and not from the test program.
        HWND dialog = CreateDialogParamA(dll_, MAKEINTRESOURCEA(d.id), nullptr, quietDialog, 0);
        ASSERT_TRUE(dialog) << d.id;
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, d.caption);
        EXPECT_EQ(fontName(dialog), "MS Sans Serif") << d.id;
        // WS_CAPTION is made of two bits, so the style is compared with the whole mask; a test for
        // non-zero would accept a window with only a border.
        const LONG frame = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        LONG style = GetWindowLongA(dialog, GWL_STYLE);
        EXPECT_EQ(style & frame, frame) << d.id;
        EXPECT_EQ((style & WS_VISIBLE) != 0, d.visible) << d.id;
        expectControls(dialog, d.controls);
        // A modeless dialog is ended with DestroyWindow, and here that happens before TearDown
        // frees the module it was created from.
        DestroyWindow(dialog);
    }
}

// One control as the template stores it, before any window class adjusts its style.
struct StoredItem {
    DWORD style;
    RECT units;  // x, y, width, height
    std::string text;
};

// Reads the items of a DIALOG template (DLGTEMPLATE followed by DLGITEMTEMPLATEs), by control id;
// the first item wins for ids used twice.
std::map<int, StoredItem> storedItems(HMODULE module, int dialogId) {
    // Type 5 is RT_DIALOG, given as a number so that it fits the ANSI call whatever the build's
    // character set.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(dialogId), MAKEINTRESOURCEA(5));
    // An absent dialog gives an empty map, which the callers' checks then report.
    if (!found) return {};
    const auto* words = static_cast<const WORD*>(LockResource(LoadResource(module, found)));
    // Joins two words, low word first, so a DWORD can be read from any word position.
    auto dword = [&](std::size_t at) { return words[at] | DWORD(words[at + 1]) << 16; };
    // Steps over one variable-length field and returns the position after it. 0xFFFF means that a
    // single word with an ordinal follows, so two words are skipped and text stays empty.
    // Otherwise the field is a string up to a zero word; an absent name is just that zero and
    // takes one word.
    auto skipName = [&](std::size_t at, std::string* text) {
        if (words[at] == 0xFFFF) return at + 2;
        for (; words[at]; ++at)
            if (text) *text += static_cast<char>(words[at]);
        return at + 1;
    };
    // Reads the plain DLGTEMPLATE layout; an extended template orders its fields differently and
    // would be misread here.
    DWORD style = dword(0);
    int count = words[4];
    // Style takes words 0 and 1, extended style 2 and 3, the count 4 and the rectangle 5 to 8, so
    // the first variable field starts at 9.
    std::size_t at = 9;          // after style, extended style, count and rectangle
    at = skipName(at, nullptr);  // menu
    at = skipName(at, nullptr);  // class
    at = skipName(at, nullptr);  // title
    // The font fields exist only when DS_SETFONT is set. Skipping them without the flag would put
    // each item at the wrong place.
    if (style & DS_SETFONT) at = skipName(at + 1, nullptr);  // point size and face
    std::map<int, StoredItem> items;
    for (int i = 0; i < count; ++i) {
        // Positions count words, so an even one is a DWORD boundary: 25 moves up to 26, and 26
        // stays.
        at = (at + 1) & ~std::size_t(1);  // each item starts on a DWORD
        // Style and extended style fill the item's first four words. The coordinates after them
        // are signed, which reading them as WORD would lose.
        const auto* rect = reinterpret_cast<const short*>(words + at + 4);
        StoredItem item{dword(at), {rect[0], rect[1], rect[2], rect[3]}, {}};
        int id = words[at + 8];
        // The id is word 8 of the item, so its class field starts at word 9.
        at = skipName(at + 9, nullptr);  // class
        at = skipName(at, &item.text);
        // A count of 0 moves on by the count word alone.
        at += 1 + (words[at] + 1) / 2;  // creation data
        items.emplace(id, item);
    }
    return items;
}

TEST_F(TwinstTest, StoredStylesAndBitmapReference) {
    for (int dialogId : {1000, 1001}) {
        auto items = storedItems(dll_, dialogId);
        // Must come before the look-ups below, as operator[] would add an empty item for an id
        // that is not there.
        ASSERT_EQ(items.count(1200), 1u) << dialogId;
        EXPECT_EQ(items[1200].text, kPicture) << dialogId;
        // The low bits of a static control's style hold one type number and not separate flags, so
        // they are masked out and compared as a whole.
        EXPECT_EQ(items[1200].style & SS_TYPEMASK, DWORD(SS_BITMAP)) << dialogId;
        EXPECT_EQ(items[1300].style & SS_TYPEMASK, DWORD(SS_ETCHEDHORZ)) << dialogId;
    }
    // The etched lines, whose windows the static control sizes itself.
    const RECT lines[] = {{8, 180, 302, 1}, {10, 178, 295, 1}};
    for (int i = 0; i < 2; ++i) {
        // Both rectangles hold x, y, width and height, so EqualRect compares them field by field
        // with no conversion. Index 0 stands for dialog 1000 and 1 for 1001.
        RECT stored = storedItems(dll_, 1000 + i)[1300].units;
        EXPECT_TRUE(EqualRect(&stored, &lines[i]))
            << stored.left << " " << stored.top << " " << stored.right << " " << stored.bottom;
    }
    auto items = storedItems(dll_, 1000);
    const DWORD list = LBS_NOTIFY | LBS_MULTIPLESEL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS |
                       LBS_NOINTEGRALHEIGHT | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    // Beyond the bits checked on the live window, this includes the border and both scroll bars,
    // as the template stores them.
    EXPECT_EQ(items[401].style & list, list);
    EXPECT_EQ(items[2].style & WS_VISIBLE, 0u);
    EXPECT_EQ(items[711].text,
              "Select the components you want to install, clear the components you do not want to "
              "install.");
}

}  // namespace
