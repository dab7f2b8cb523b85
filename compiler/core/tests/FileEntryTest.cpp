// Tests of FileEntry: whole reads and writes, stream-state errors, listing, equality, create.
#include <gtest/gtest.h>

#include <algorithm>

#include "FileEntry.h"
#include "HostSystem.h"
#include "IOFault.h"
#include "TestDirectory.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

using namespace kavo;

namespace {

// Gives missing content a text of its own, so that an empty file, "", is not taken for no file.
std::string text(const std::optional<Bytes>& b) {
    return b ? std::string(b->begin(), b->end()) : "<none>";
}

// Views the bytes of the string without copying. A literal passed by the tests becomes a temporary
// that lives until the end of the whole statement, long enough for the write it is passed to.
std::span<const uint8_t> span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

TEST(FileEntryTest, ReadsWholeFilesAndEmptyOnes) {
    test::TestDirectory dir;
    FileEntry full(dir.write("A.java", "class A {}"));
    EXPECT_EQ(text(full.readAll()), "class A {}");
    EXPECT_EQ(text(full.readAll()), "class A {}");  // closed after each read, so it reads again
    FileEntry empty(dir.write("E.java", ""));
    EXPECT_EQ(text(empty.readAll()), "");

    uint8_t small[4] = {0, 0, 0, 0};
    // The answer is the length of the whole file, 10, although only four bytes fit. A caller can
    // see from it that the buffer was too small.
    EXPECT_EQ(full.read(small), 10);
    EXPECT_EQ(std::string(small, small + 4), "clas");
    // The zeros behind the tenth byte end the text when it is read as a C string below.
    uint8_t large[32] = {};
    EXPECT_EQ(full.read(large), 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(large)), "class A {}");
}

TEST(FileEntryTest, FailuresCarryShortTexts) {
    test::TestDirectory dir;
    auto root = FileEntry::make(dir.path);
    EXPECT_THROW(FileEntry(dir.file("missing")).readAll(), IOFault);
    // Reading a directory raises the same kind of fault as reading a missing file.
    EXPECT_THROW(root->readAll(), IOFault);

    // An entry from create is open for writing, so reading or listing it must be refused.
    auto out = root->create("B.class");
    ASSERT_TRUE(out);
    try {
        out->readAll();
        FAIL();
    } catch (const IOFault& e) {
        EXPECT_STREQ(e.what(), "read from output stream");
    }
    try {
        out->list();
        FAIL();
    } catch (const IOFault& e) {
        EXPECT_STREQ(e.what(), "not a directory");
    }
    // The two refused calls leave the entry usable: it can still be written.
    out->write(span("CAFE"));
    EXPECT_EQ(text(FileEntry(dir.file("B.class")).readAll()), "CAFE");
}

TEST(FileEntryTest, NamesAndParents) {
    const char s = HostSystem::fileSeparator;
    std::string path = std::string("a") + s + "b" + s + "C.java";
    FileEntry e(path);
    EXPECT_EQ(e.getPath(), path);
    EXPECT_EQ(e.getName(), "C.java");
    EXPECT_EQ(e.getParent(), std::string("a") + s + "b");
    // A bare name has no parent, which differs from a parent with an empty name.
    EXPECT_EQ(FileEntry("C.java").getParent(), std::nullopt);
    // Doubled and trailing separators are dropped, so "a//b/" and "a/b" give the same path where
    // the separator is a slash.
    EXPECT_EQ(FileEntry(std::string("a") + s + s + "b" + s).getPath(), std::string("a") + s + "b");
    EXPECT_EQ(FileEntry::join("a", "b"), std::string("a") + s + "b");
}

TEST(FileEntryTest, ListsLooksUpAndMakesDirectories) {
    test::TestDirectory dir;
    dir.write("p/A.java", "");
    dir.write("p/B.class", "");
    auto root = FileEntry::make(dir.path);
    auto p = root->lookup("p");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isDirectory());
    auto names = *p->list();
    // A directory lists its names in no fixed order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (NameList{"A.java", "B.class"}));
    EXPECT_EQ(root->lookup("q"), nullptr);
    // lookup answers null for a name that does not exist, while child answers an entry for it all
    // the same.
    EXPECT_FALSE(root->child("q")->isDirectory());
    // A.java was written under p, not here, so this path does not exist. Listing it gives no list
    // and does not throw, unlike the output entry in the test of failures.
    EXPECT_EQ(FileEntry(dir.file("A.java")).list(), std::nullopt);

    auto q = root->createDirectory("q");
    EXPECT_TRUE(q->isDirectory());
    // Making a directory that is already there succeeds as well.
    EXPECT_TRUE(root->createDirectory("q")->isDirectory());
    EXPECT_TRUE(root->lookup("q"));
}

TEST(FileEntryTest, EqualityComparesAbsolutePathTextAndStamp) {
    test::TestDirectory dir;
    dir.write("A.java", "x");
    FileEntry a(dir.file("A.java")), b(dir.file("A.java")), upper(dir.file("A.JAVA"));
    // Two separate entries for one path are equal and must then share a hash code.
    EXPECT_TRUE(a.equals(b));
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // Letter case counts even where the file system ignores it.
    EXPECT_FALSE(a.equals(upper));
    FileEntry other(dir.file("B.java"));
    EXPECT_FALSE(a.equals(other));
}

TEST(FileEntryTest, CreateGivesTheAskedLetterCase) {
    test::TestDirectory dir;
    dir.write("foo.class", "old");
    // Where the file system ignores letter case, simply opening the file would keep the old name
    // foo.class. Class names differ by case, so the asked spelling has to win.
    auto out = FileEntry::make(dir.path)->create("Foo.class");
    ASSERT_TRUE(out);
    out->write(span("new"));
    auto names = *FileEntry(dir.path).list();
    // Elsewhere both spellings can exist side by side, so the number of files is checked on
    // Windows alone.
    EXPECT_NE(std::find(names.begin(), names.end(), "Foo.class"), names.end());
#ifdef _WIN32
    EXPECT_EQ(names.size(), 1u);  // the same file, renamed
#endif
    EXPECT_EQ(text(FileEntry(dir.file("Foo.class")).readAll()), "new");
}

TEST(FileEntryTest, CreateInAMissingDirectoryGivesNone) {
    test::TestDirectory dir;
    // create does not make the missing folder, and it answers null where a read would throw.
    EXPECT_EQ(FileEntry::make(dir.file("nowhere"))->create("A.class"), nullptr);
}

namespace kavo {

// A created file is written under a temporary name and renamed over the old file only when
// complete: no temporary file stays behind, whether the entry is written or dropped.
TEST(FileEntryTest, CreateReplacesOnlyAfterACompleteWrite) {
    test::TestDirectory dir;
    dir.write("A.class", "old");
    {
        auto out = FileEntry::make(dir.path)->create("A.class");
        ASSERT_TRUE(out);
        // While the new entry is open but unwritten, readers still see the old content.
        EXPECT_EQ(text(FileEntry(dir.file("A.class")).readAll()), "old");
    }  // dropped without a write
    EXPECT_EQ(text(FileEntry(dir.file("A.class")).readAll()), "old");
    auto out = FileEntry::make(dir.path)->create("A.class");
    out->write(span("new"));
    EXPECT_EQ(text(FileEntry(dir.file("A.class")).readAll()), "new");
    // One name in the listing means that neither the dropped entry nor the written one left a
    // temporary file.
    EXPECT_EQ(FileEntry(dir.path).list()->size(), 1u);
}

#ifndef _WIN32
// A write that fails part way (here at the file-size limit) throws and leaves the old file whole.
TEST(FileEntryTest, FailedWriteLeavesTheOldFile) {
    test::TestDirectory dir;
    dir.write("A.class", "old");
    const std::string big(64 * 1024, 'x');
    // The size limit holds for a whole process, so a child takes it on and the test run itself
    // stays unlimited.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // SIGXFSZ would end the process by default. Ignored, it lets the write fail with an error,
        // which is the case wanted here.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes against the 64 KiB to be written, so the write starts and then fails part
        // way.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto out = FileEntry::make(dir.path)->create("A.class");
        // The child leaves through _exit, which skips exit handlers and does not flush the output
        // buffers copied from the parent.
        if (!out) _exit(2);
        try {
            out->write(std::span(reinterpret_cast<const uint8_t*>(big.data()), big.size()));
        } catch (const IOFault& e) {
            _exit(std::string(e.what()).find("File too large") != std::string::npos ? 0 : 3);
        }
        _exit(1);
    }
    int status = 0;
    // The parent must wait for the child before it looks at the folder, and it learns the outcome
    // only from the exit status.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // 1: written, 2: not created, 3: another text
    EXPECT_EQ(text(FileEntry(dir.file("A.class")).readAll()), "old");
    EXPECT_EQ(FileEntry(dir.path).list()->size(), 1u);
}
#endif

}  // namespace kavo

#ifndef _WIN32
namespace {

// The coreutils answer for a path: links resolved, missing components allowed.
std::string realpathOf(const std::string& path) {
    // The -- keeps a path that starts with a dash from being read as an option.
    std::string command = "realpath -m -- '" + path + "'";
    std::FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
    if (p) pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

// A compile remembers the canonical form of the folders its sources lie in; every answer is the
// one resolving the whole path gives, links and dot names included, asked once or again.
TEST(FileEntryTest, CanonicalPathsWithRememberedFoldersResolveLinks) {
    test::TestDirectory dir;
    std::string d = dir.path;
    dir.write("a/f.java", "class F {}");
    dir.write("a/b/g.java", "class G {}");
    // A relative link target counts from the folder the link lies in, so this one leads to
    // a/f.java under the test folder.
    std::filesystem::create_symlink("a/f.java", d + "/link.java");
    std::filesystem::create_directory_symlink("a", d + "/dirlink");
    // The link a/b/up leads to a. In a/b/up/../f.java the link is followed first, so the answer is
    // f.java in the test folder. Folding ".." as text would wrongly give a/b/f.java.
    std::filesystem::create_directory_symlink("..", d + "/a/b/up");
    // The same file seen from the working directory, which the canonical form has to put in front.
    std::string relative =
        std::filesystem::relative(d + "/a/f.java", std::filesystem::current_path()).string();
    const std::vector<std::string> paths = {
        d + "/a/f.java",          d + "/link.java",           d + "/dirlink/f.java",
        d + "/dirlink/b/g.java",  d + "/a/b/up/f.java",       d + "/a/missing.java",
        d + "/nodir/x/y.java",    d + "/a/../a/f.java",       d + "/a/./f.java",
        d + "/a//f.java",         d + "/dirlink/../a/f.java", d + "/a/missing/../f.java",
        d + "/a/b/up/../f.java",  d + "/a/",                  d + "/dirlink",
        relative,                 "/",
    };
    // In each round the first ask fills the memory and the second can use it. The second round
    // starts after the memory was switched off and must build it up again.
    for (int round = 0; round < 2; ++round) {
        HostSystem::rememberCanonicalDirectories(true);
        for (int ask = 0; ask < 2; ++ask) {
            for (const std::string& path : paths) {
                SCOPED_TRACE(path + " round " + std::to_string(round) + " ask " +
                             std::to_string(ask));
                EXPECT_EQ(HostSystem::canonicalPath(path).value_or("<none>"), realpathOf(path));
            }
        }
        HostSystem::rememberCanonicalDirectories(false);
    }
    // A dangling link resolves as far as it goes, the same with the folders remembered or not.
    std::filesystem::create_directory_symlink("nowhere", d + "/a/dangling");
    for (const std::string& path : {d + "/a/dangling/f.java", d + "/a/dangling/../f.java"}) {
        // Asked with remembering off, this is the answer to compare with. The two asks below cover
        // an empty memory and a filled one.
        std::optional<std::string> whole = HostSystem::canonicalPath(path);
        HostSystem::rememberCanonicalDirectories(true);
        EXPECT_EQ(HostSystem::canonicalPath(path), whole) << path;
        EXPECT_EQ(HostSystem::canonicalPath(path), whole) << path;
        HostSystem::rememberCanonicalDirectories(false);
    }
    // Turning it off forgets: a folder replaced by a link between two compiles is resolved anew.
    HostSystem::rememberCanonicalDirectories(true);
    dir.write("c/h.java", "class H {}");
    // This makes c a remembered folder while it is still a real directory.
    EXPECT_EQ(HostSystem::canonicalPath(d + "/c/h.java"), realpathOf(d + "/c/h.java"));
    HostSystem::rememberCanonicalDirectories(false);
    // The folder has to go before a link can take its name. From then on c/h.java means e/h.java,
    // and a remembered answer for c would be out of date.
    std::filesystem::remove_all(d + "/c");
    dir.write("e/h.java", "class H {}");
    std::filesystem::create_directory_symlink("e", d + "/c");
    HostSystem::rememberCanonicalDirectories(true);
    EXPECT_EQ(HostSystem::canonicalPath(d + "/c/h.java"), realpathOf(d + "/e/h.java"));
    // The setting is global, so it is left off for the tests that follow.
    HostSystem::rememberCanonicalDirectories(false);
}
#endif
