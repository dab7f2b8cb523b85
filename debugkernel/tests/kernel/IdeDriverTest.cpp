// The kernel as the IDE sees it: loaded by LoadLibrary and driven through _DBKINITPROC.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "IdeHost.h"
#include "MessageBoxDismisser.h"
#include "SlotCall.h"

using namespace dbk;
using ide::IdeClient;
using ide::IdeHost;

namespace {

// Loads the kernel DLL for each test and drives it the way an IDE would, through the object that
// host.init hands out. That object is shared: later init calls return the same one until destroy,
// so TearDown fetches it once more and destroys it to give the next test a fresh kernel. The tests
// cover version checks, timed waits, options, refused program files and the answers given when no
// process exists. Two helpers write small files with chosen header bytes for the newProcess cases.
class IdeDriver : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(host.load(ZUVDBK32_DLL)) << GetLastError(); }
    void TearDown() override {
        // A null client is enough to reach the existing kernel. If the test body destroyed it and
        // made no other, this call creates one, which is then destroyed as well.
        if (Dbk* d = host.init(nullptr, kDbkInterfaceVersion)) d->destroy(1);
    }
    IdeHost host;
    IdeClient client;
};

TEST_F(IdeDriver, SameKernelObjectTwice) {
    Dbk* a = host.init(&client, 0x20010);
    ASSERT_NE(a, nullptr);
    IdeClient other;
    EXPECT_EQ(host.init(&other, 0x20010), a);
    EXPECT_EQ(host.init(nullptr, 0x20010), a);
    EXPECT_NE(ownSynchWindow(), nullptr);
}

TEST_F(IdeDriver, WrongVersionShowsTheMismatchBox) {
    // Has to exist before init is called, since a message box holds its calling thread until
    // somebody closes it.
    ide::MessageBoxDismisser boxes;
    Dbk* d = host.init(&client, 0x20011);
    EXPECT_EQ(boxes.boxes(), 1);
    EXPECT_EQ(boxes.caption(), "ZUVDBK32.DLL");
    EXPECT_EQ(boxes.text(), "version mismatch: client asked for 0x20011, dll is 0x20010");
    // The mismatch is shown and then ignored: the kernel object is still handed out.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(host.init(&client, 0x20010), d);
    // Still one box: a later call with the matching version adds none.
    EXPECT_EQ(boxes.boxes(), 1);
}

TEST_F(IdeDriver, WaitEventsWithNothingToDoTimesOut) {
    Dbk* d = host.init(&client, 0x20010);
    DWORD t0 = GetTickCount();
    EXPECT_EQ(d->waitEvents(500), 0);
    DWORD spent = GetTickCount() - t0;
    // The lower bound sits 100 ms under the time asked for because GetTickCount advances in coarse
    // steps. The wide upper bound leaves room for a busy machine.
    EXPECT_GE(spent, 400u);
    EXPECT_LT(spent, 5000u);
}

TEST_F(IdeDriver, EachWaitHasItsOwnTimer) {
    Dbk* d = host.init(&client, 0x20010);
    EXPECT_EQ(d->waitEvents(100), 0);
    // A timer left from the first wait would end this one after about 100 ms.
    DWORD t0 = GetTickCount();
    EXPECT_EQ(d->waitEvents(1200), 0);
    EXPECT_GE(GetTickCount() - t0, 1000u);
}

TEST_F(IdeDriver, DestroyRemovesTheWindowAndANewKernelFollows) {
    Dbk* d = host.init(&client, 0x20010);
    d->destroy(1);
    EXPECT_EQ(ownSynchWindow(), nullptr);
    Dbk* again = host.init(&client, 0x20010);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(ownSynchWindow(), nullptr);
    EXPECT_EQ(again->waitEvents(50), 0);
}

TEST_F(IdeDriver, KernelOptions) {
    Dbk* d = host.init(&client, 0x20010);
    // The value 99 is a marker, so the 1 read back must have been written by getOption. For option
    // 2 the same field goes in as the buffer length.
    DbkOption o{20, 1, 99, 0, 0};
    EXPECT_TRUE(DbkResult(d->getOption(&o)).isOk());
    EXPECT_EQ(o.value, 1u);  // adopt child processes at creation
    char buf[16] = "untouched";
    // The record carries the buffer address in 32 bits, so this works where pointers fit in a
    // uint32_t.
    o = {20, 2, 0, uint32_t(uintptr_t(buf)), 0};
    EXPECT_TRUE(DbkResult(d->getOption(&o)).isOk());
    EXPECT_STREQ(buf, "untouched");  // length 0 leaves the buffer alone
    // A length of 1 has room for the terminator alone, so the text comes back empty.
    o.value = 1;
    d->getOption(&o);
    EXPECT_STREQ(buf, "");

    char text[] = "-Xdebug -ms8m";
    DbkOption set{20, 2, 1, uint32_t(uintptr_t(text)), 0};
    EXPECT_EQ(d->setOption(&set), 1);
    text[0] = 'X';  // the kernel keeps its own copy
    // The length counts the terminator: 6 gives five characters, "-Xdeb". The full text has 13
    // characters and fits the 16-byte buffer below.
    o = {20, 2, 6, uint32_t(uintptr_t(buf)), 0};
    d->getOption(&o);
    EXPECT_STREQ(buf, "-Xdeb");
    o.value = sizeof buf;
    d->getOption(&o);
    EXPECT_STREQ(buf, "-Xdebug -ms8m");

    DbkOption flag{20, 1, 0, 0, 0};
    EXPECT_EQ(d->setOption(&flag), 1);
    o = {20, 1, 7, 0, 0};
    d->getOption(&o);
    EXPECT_EQ(o.value, 0u);

    // The cases are a wrong tag, two unknown option numbers and a null record. The records carry
    // the value 5, so a refused one that was stored after all would show in the final check.
    const struct {
        DbkOption opt;
        bool nullRecord;
    } refused[] = {
        {{21, 1, 5, 0, 0}, false},
        {{20, 3, 5, 0, 0}, false},
        {{20, 0, 5, 0, 0}, false},
        {{20, 1, 5, 0, 0}, true},
    };
    for (auto& r : refused) {
        // getOption may write into its record and the table is const, so each case works on a
        // copy.
        DbkOption copy = r.opt;
        DbkOption* p = r.nullRecord ? nullptr : &copy;
        EXPECT_EQ(d->setOption(p), 0) << r.opt.tag << " " << r.opt.option;
        DbkResult g(d->getOption(p));
        EXPECT_EQ(g.errCode(), ERR_OPTION);
    }
    o = {20, 1, 7, 0, 0};
    d->getOption(&o);
    EXPECT_EQ(o.value, 0u);  // the refused records changed nothing
}

std::string writeFile(const char* name, const std::string& bytes) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    // GetTempPathA returns a path that ends in a backslash, so the name can be appended directly.
    std::string path = std::string(dir) + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Builds a 256-byte MZ file. Bytes 24 and 25 hold the relocation table offset, low byte first, so
// 0x40 is stored as 40 00. Byte 60 starts the offset of the new header, 0x80, where the two
// signature letters are put.
std::string mzFile(uint16_t reloc, const char* sig) {
    std::string b(0x100, '\0');
    b[0] = 'M', b[1] = 'Z';
    b[24] = char(reloc & 0xFF), b[25] = char(reloc >> 8);
    b[60] = char(0x80);
    b[0x80] = sig[0], b[0x81] = sig[1];
    return b;
}

TEST_F(IdeDriver, NewProcessRefusesFilesItCannotRun) {
    Dbk* d = host.init(&client, 0x20010);
    // The dbk_dos.exe case has a PE signature but a relocation offset of 0x1C, and is expected to
    // count as a DOS program: the signature alone does not decide. With 0x40 the signature counts,
    // and LE is still answered with the DOS code.
    const struct {
        const char* name;
        std::string bytes;
        uint32_t code;
    } cases[] = {
        {"dbk_text.exe", "just some text\r\n", ERR_NOT_PROGRAM},
        {"dbk_empty.exe", "", ERR_NOT_PROGRAM},
        {"dbk_win16.exe", mzFile(0x40, "NE"), ERR_WIN16_PROGRAM},
        {"dbk_dos.exe", mzFile(0x1C, "PE"), ERR_DOS_PROGRAM},
        {"dbk_vxd.exe", mzFile(0x40, "LE"), ERR_DOS_PROGRAM},
    };
    for (auto& c : cases) {
        std::string path = writeFile(c.name, c.bytes);
        // Starts at -1 so that the 0 expected below proves newProcess writes the number on a
        // refusal too.
        int32_t no = -1;
        DbkResult r(d->newProcess(&no, nullptr, path.c_str(), nullptr, nullptr, nullptr));
        EXPECT_TRUE(r.isErr()) << c.name;
        EXPECT_EQ(r.errCode(), c.code) << c.name;
        EXPECT_EQ(r.count(), 0u) << c.name;
        EXPECT_EQ(no, 0) << c.name;
        DeleteFileA(path.c_str());
    }
    int32_t no = -1;
    DbkResult missing(
        d->newProcess(&no, nullptr, "Z:\\no\\such\\prog.exe", nullptr, nullptr, nullptr));
    EXPECT_EQ(missing.errCode(), ERR_OPEN);
    EXPECT_EQ(no, 0);

    // A class file is a Java target whatever its bytes: it is not refused as a program file.
    std::string cls = writeFile("DbkHello.CLASS", "just some text");
    DbkResult java(d->newProcess(&no, nullptr, cls.c_str(), nullptr, nullptr, nullptr));
    // Whether the start succeeds is left open. Just the four codes that refuse a file are ruled
    // out.
    for (uint32_t refused : {ERR_OPEN, ERR_NOT_PROGRAM, ERR_DOS_PROGRAM, ERR_WIN16_PROGRAM})
        EXPECT_NE(java.errCode(), refused);
    DeleteFileA(cls.c_str());
}

TEST_F(IdeDriver, ProcessOperationsWithoutProcesses) {
    Dbk* d = host.init(&client, 0x20010);
    // The sevens are markers: with no processes the call answers ok and leaves both the array and
    // the total as they were.
    int32_t buf[2] = {7, 7}, total = 7;
    EXPECT_TRUE(DbkResult(d->getProcIds(buf, 2, &total)).isOk());
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(DbkResult(d->destroyProcess(1)).errCode(), ERR_NO_SUCH);
    EXPECT_EQ(d->getProc(1), nullptr);
}

TEST_F(IdeDriver, ErrInfoEmptyBeforeAnyFailure) {
    Dbk* d = host.init(&client, 0x20010);
    ErrInfo e;
    // A nonzero start value shows that getErrInfo clears the record even though it answers 0.
    e.status = 5;
    EXPECT_EQ(d->getErrInfo(&e), 0);  // nothing failed yet
    EXPECT_EQ(e.status, 0u);
}

TEST_F(IdeDriver, AuxLineExportFormats) {
    ASSERT_NE(host.auxLine(), nullptr);
    // The formatted text is "pid 12 ff", and the expected 9 is its length: 3 + 1 + 2 + 1 + 2.
    EXPECT_EQ(host.auxLine()("%s %d %x", "pid", 12, 255), 9);
}

}  // namespace
