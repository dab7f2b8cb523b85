// Tests of ZipStore and ZipEntryFile over archives made by zip, jar and Python's zipfile.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "HostSystem.h"
#include "StoreFaults.h"
#include "TestDirectory.h"
#include "ZipEntryFile.h"
#include "ZipStore.h"

using namespace kavo;
using test::faultOf;

namespace {

// Runs ZipStore and its entries over fixture archives and compares what they give with three kinds
// of expectation: tab-separated manifests beside the archives, the output of the installed unzip,
// and facts about the fixtures written into the tests. Names cross between two forms on the way:
// hostName() turns archive names into lookup keys, and archiveName() turns the store's names back
// before they meet a manifest or unzip. Failures are checked by their message text through
// faultOf(). The damage tests read python.zip into a string, patch header fields in copies and
// open those from a temporary directory, so the fixture itself stays unchanged.
std::string data(const std::string& name) {
    return std::string(KAVO_TEST_DATA) + "/zip/" + name;
}

// Entry names in the host's form, and back in the archive's form.
std::string hostName(std::string n) {
    // Where the host separator is already '/', this and archiveName() change nothing.
    std::replace(n.begin(), n.end(), '/', HostSystem::fileSeparator);
    return n;
}
std::string archiveName(std::string n) {
    std::replace(n.begin(), n.end(), HostSystem::fileSeparator, '/');
    return n;
}

// The fields stay text because the tests compare them as text: sizeOrDirectory is either the word
// "directory" or a decimal byte count, and crc has the form crcOf() prints.
struct ManifestLine {
    std::string name;
    std::string sizeOrDirectory;
    std::string crc;
};

// A file that cannot be opened gives an empty vector rather than an error, which is why the caller
// asserts that there are lines. A line with fewer than three fields leaves the remaining ones
// empty.
std::vector<ManifestLine> manifest(const std::string& archive) {
    std::ifstream in(data(archive + ".manifest"));
    std::vector<ManifestLine> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ManifestLine m;
        std::getline(fields, m.name, '\t');
        std::getline(fields, m.sizeOrDirectory, '\t');
        std::getline(fields, m.crc, '\t');
        out.push_back(m);
    }
    return out;
}

// The zero padding matters because the result is compared as a string: a checksum of 0x1f must
// come out as "0000001f". Eight digits and the terminator fit the buffer.
std::string crcOf(const Bytes& b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08lx", crc32(0, b.data(), static_cast<uInt>(b.size())));
    return buf;
}

}  // namespace

// Names and contents equal what unzip reported when the fixtures were made (and, natively,
// what the installed unzip reports now).
TEST(ZipStoreTest, ReadsArchivesOfZipJarAndZipfileLikeUnzip) {
    for (const char* archive :
         {"zip-deflated.zip", "zip-stored.zip", "jar.jar", "python.zip", "comment-exact.zip"}) {
        auto store = ZipStore::make(data(archive));
        ASSERT_TRUE(store->isDirectory()) << archive;
        auto lines = manifest(archive);
        ASSERT_FALSE(lines.empty()) << archive;
        std::vector<std::string> expected, got;
        for (const auto& l : lines) expected.push_back(l.name);
        for (const auto& n : store->entryNames()) got.push_back(archiveName(n));
        // Only the expected names are sorted, so the comparison also requires entryNames() to
        // deliver its names in sorted order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << archive;
        for (const auto& l : lines) {
            // A directory line has no size or checksum to compare; its name has already been
            // checked with the others.
            if (l.sizeOrDirectory == "directory") continue;
            auto entry = store->lookup(hostName(l.name));
            ASSERT_TRUE(entry) << archive << " " << l.name;
            auto bytes = entry->readAll();
            ASSERT_TRUE(bytes);
            EXPECT_EQ(std::to_string(bytes->size()), l.sizeOrDirectory) << archive << " " << l.name;
            EXPECT_EQ(crcOf(*bytes), l.crc) << archive << " " << l.name;
        }
    }
}

#ifndef _WIN32
TEST(ZipStoreTest, AgreesWithTheInstalledUnzip) {
    // The shell returns a nonzero status when it cannot run unzip, and the test is then skipped
    // instead of failing.
    if (std::system("unzip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "no unzip";
    for (const char* archive : {"zip-deflated.zip", "jar.jar", "python.zip"}) {
        auto store = ZipStore::make(data(archive));
        // The listing has one name per line, the same form in which the store's names are joined
        // below, so the two can be compared as whole strings.
        std::string list = "unzip -Z1 '" + data(archive) + "' | sort";
        std::FILE* p = popen(list.c_str(), "r");
        ASSERT_TRUE(p);
        std::string names;
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) names.append(buf, n);
        pclose(p);
        std::string ours;
        for (const auto& n : store->entryNames()) ours += archiveName(n) + "\n";
        EXPECT_EQ(ours, names) << archive;
        for (const auto& n : store->entryNames()) {
            // Directory entries keep their trailing separator in entryNames(), and that is how
            // they are told apart here; they have no content to extract.
            if (n.back() == HostSystem::fileSeparator) continue;
            std::string cmd = "unzip -p '" + data(archive) + "' '" + archiveName(n) + "'";
            std::FILE* q = popen(cmd.c_str(), "r");
            ASSERT_TRUE(q);
            Bytes content;
            while (size_t k = std::fread(buf, 1, sizeof buf, q))
                content.insert(content.end(), buf, buf + k);
            pclose(q);
            EXPECT_EQ(store->lookup(n)->readAll(), content) << archive << " " << n;
        }
    }
}
#endif

TEST(ZipStoreTest, DirectoriesAreEntryPrefixes) {
    auto store = ZipStore::make(data("python.zip"));  // has no directory entries of its own
    auto pkg = store->lookup("pkg");
    ASSERT_TRUE(pkg);
    EXPECT_TRUE(pkg->isDirectory());
    // The archive also holds pkg/sub/B.class, but neither "sub" nor "B.class" appears: list()
    // gives just the files directly inside the directory.
    EXPECT_EQ(pkg->list(), (NameList{"A.class"}));
    // The same holds at the root, where pkg and java are left out although lookup() finds them.
    EXPECT_EQ(store->list(), (NameList{"empty.txt", "random.bin", "top.txt"}));
    auto java = store->lookup(hostName("java/lang"));
    ASSERT_TRUE(java);
    EXPECT_EQ(java->lookup("Object.class")->getName(), "Object.class");
    // "pk" begins the text "pkg/A.class" but does not end at a separator, so it names no
    // directory.
    EXPECT_EQ(store->lookup("pk"), nullptr);
    EXPECT_EQ(store->lookup(hostName("pkg/C.class")), nullptr);
    EXPECT_EQ(store->child("."), store);
    auto top = store->lookup("top.txt");
    EXPECT_FALSE(top->isDirectory());
    EXPECT_EQ(faultOf([&] { top->list(); }), "not a directory");
    // A looked-up child need not exist; reading it cannot open it.
    auto missing = pkg->child("Z.class");
    EXPECT_EQ(faultOf([&] { missing->readAll(); }), "cannot open");
    EXPECT_EQ(missing->timeStamp(), -1);
}

TEST(ZipStoreTest, EntryPathsNamesAndStamps) {
    auto store = ZipStore::make(data("python.zip"));
    auto e = store->lookup(hostName("java/lang/Object.class"));
    ASSERT_TRUE(e);
    const char s = HostSystem::fileSeparator;
    EXPECT_EQ(e->getName(), "Object.class");
    // The archive path is converted too, because data() builds it with '/' whatever the host uses.
    EXPECT_EQ(e->getPath(), hostName(data("python.zip")) + s + hostName("java/lang/Object.class"));
    // The parent of an entry is the archive, not the java/lang directory inside it.
    EXPECT_EQ(e->getParent(), store->getPath());
    EXPECT_GT(e->timeStamp(), 0);
    EXPECT_TRUE(e->equals(*store->lookup(hostName("java/lang/Object.class"))));
    EXPECT_FALSE(e->equals(*store->lookup(hostName("pkg/A.class"))));
}

TEST(ZipStoreTest, CommentsMustEndExactlyAtTheEnd) {
    EXPECT_TRUE(ZipStore(data("comment-exact.zip")).isDirectory());
    ZipStore longer(data("comment-longer.zip"));
    EXPECT_FALSE(longer.isDirectory());
    // An unreadable archive gives no list at all, which callers can tell from the empty list of a
    // readable directory.
    EXPECT_EQ(longer.list(), std::nullopt);
    EXPECT_EQ(longer.lookup(hostName("pkg/A.class")), nullptr);
}

TEST(ZipStoreTest, RefusedEntriesGiveTheirTexts) {
    auto bz = ZipStore::make(data("bzip2.zip"));
    // The lookup succeeds and the fault comes from readAll(): an entry that cannot be unpacked is
    // still found by name.
    EXPECT_EQ(faultOf([&] { bz->lookup("top.txt")->readAll(); }), "zip file is corrupted");
    auto enc = ZipStore::make(data("encrypted.zip"));
    EXPECT_EQ(faultOf([&] { enc->lookup("top.txt")->readAll(); }), "zip file is encrypted");
    // Method 12 on deflate data is inflated like method 8.
    auto m12 = ZipStore::make(data("method12.zip"));
    auto b = m12->lookup("B.class")->readAll();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), 4000u);
    auto store = ZipStore::make(data("zip-deflated.zip"));
    // The store itself counts as a directory, so reading it fails even though its entries can be
    // read.
    EXPECT_EQ(faultOf([&] { store->readAll(); }), "can't read directory");
    EXPECT_EQ(faultOf([&] { store->create("x"); }), "can't write zipped files");
    EXPECT_EQ(faultOf([&] { store->lookup("top.txt")->write({}); }), "can't write zipped file");
}

TEST(ZipStoreTest, ReadIntoAnArray) {
    auto store = ZipStore::make(data("python.zip"));
    auto deflated = store->lookup(hostName("pkg/sub/B.class"));  // 4000 bytes, deflated
    std::vector<uint8_t> small(10, 0xEE);
    // The result is the entry's full size, not the number of bytes copied. A deflated entry that
    // does not fit leaves the array untouched, which the 0xEE filling makes visible.
    EXPECT_EQ(deflated->read(small), 4000);
    EXPECT_EQ(small, std::vector<uint8_t>(10, 0xEE));
    std::vector<uint8_t> big(5000, 0);
    EXPECT_EQ(deflated->read(big), 4000);
    EXPECT_EQ(std::string(big.begin(), big.begin() + 8), "class B ");
    auto stored = store->lookup("random.bin");  // 3000 bytes, stored
    std::vector<uint8_t> part(10);
    // A stored entry behaves differently when the array is too short: the first 10 bytes are
    // copied, and the result is still the full 3000.
    EXPECT_EQ(stored->read(part), 3000);
    Bytes all = *stored->readAll();
    EXPECT_EQ(part, Bytes(all.begin(), all.begin() + 10));
}

TEST(ZipStoreTest, ClosedStoresFindNothing) {
    auto store = ZipStore::make(data("jar.jar"));
    // The entry is taken before close() to show that holding one does not keep the archive
    // readable.
    auto entry = store->lookup(hostName("pkg/A.class"));
    store->close();
    EXPECT_FALSE(store->isDirectory());
    EXPECT_EQ(store->lookup(hostName("pkg/A.class")), nullptr);
    EXPECT_EQ(faultOf([&] { entry->readAll(); }), "cannot open");
    // A missing file, a file that is no archive and a plain folder can each be given to the
    // constructor; the failure shows in isDirectory(), not as an exception.
    EXPECT_FALSE(ZipStore(data("missing.zip")).isDirectory());
    EXPECT_FALSE(ZipStore(data("make_archives.py")).isDirectory());
    EXPECT_FALSE(ZipStore(std::string(KAVO_TEST_DATA)).isDirectory());
}

// Damaged archives: every count, offset and size is checked against the directory and the file.
TEST(ZipStoreTest, DamagedArchivesFailWithTheirTexts) {
    std::ifstream in(data("python.zip"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searched from the back because the end record closes the archive; the other two searches run
    // forwards to reach the first header of their kind.
    const size_t eocd = good.rfind("PK\x05\x06");
    const size_t central = good.find("PK\x01\x02");
    const size_t firstLocal = good.find("PK\x03\x04");
    // Zip fields are little-endian, so the low byte goes first: 0x7FFFFFF0 is written as F0 FF FF
    // 7F.
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) s[at + i] = static_cast<char>(v >> (8 * i));
    };
    auto put16 = [](std::string& s, size_t at, uint32_t v) {
        s[at] = static_cast<char>(v);
        s[at + 1] = static_cast<char>(v >> 8);
    };
    // Damage to the end record, or to what is needed to walk the directory, stops the store from
    // opening. A wrong local offset or compressed size sits in the directory too, but it shows
    // only when the entry is read, so those cases open and then fault.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        bool opens;        // the directory still reads
        std::string read;  // fault of reading the first entry, "" for none
    } cases[] = {
        {"directory offset beyond the file",
         [&](std::string& s) { put32(s, eocd + 16, 0x7FFFFFF0); }, false, ""},
        {"directory size beyond the record",
         [&](std::string& s) { put32(s, eocd + 12, 0xFFFFFFFF); }, false, ""},
        {"entry count too large", [&](std::string& s) { put16(s, eocd + 10, 0xFFFF); }, false, ""},
        {"entry signature", [&](std::string& s) { s[central + 2] = 9; }, false, ""},
        {"name length past the directory", [&](std::string& s) { put16(s, central + 28, 0xFFFF); },
         false, ""},
        {"local header offset beyond the file",
         [&](std::string& s) { put32(s, central + 42, 0xFFFFFFF0); }, true,
         "zip file is corrupted"},
        {"local signature", [&](std::string& s) { s[firstLocal + 3] = 9; }, true,
         "zip file is corrupted"},
        {"compressed size beyond the file",
         [&](std::string& s) { put32(s, central + 20, 0x7FFFFFFF); }, true,
         "zip file is corrupted"},
        {"local extra length beyond the file",
         [&](std::string& s) { put16(s, firstLocal + 28, 0xFFFF); }, true, "zip file is corrupted"},
    };
    test::TestDirectory dir;
    for (const auto& c : cases) {
        // Starting from a fresh copy keeps the damages from adding up, so a failure belongs to the
        // one case named in the message.
        std::string damaged = good;
        c.damage(damaged);
        std::string path = dir.write("damaged.zip", damaged);
        auto store = ZipStore::make(path);
        EXPECT_EQ(store->isDirectory(), c.opens) << c.what;
        if (c.opens) {
            // The patches hit the first headers in the file, while front() is the first name in
            // the store's order. The read cases therefore need a fixture whose first entry also
            // comes first in that order.
            std::string first = store->entryNames().front();
            EXPECT_EQ(faultOf([&] { store->lookup(first)->readAll(); }), c.read) << c.what;
        }
    }
}

TEST(ZipStoreTest, InflatedSizeMustMatchTheRecord) {
    std::ifstream in(data("python.zip"), std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // java/lang/Object.class is deflated: record one byte more, then an absurd size.
    size_t at = 0;
    // Zero can stand for "not found" because a local header comes before the directory, so no
    // directory header starts there. Stepping by 4 moves past the signature just matched.
    for (size_t p = s.find("PK\x01\x02"); p != std::string::npos; p = s.find("PK\x01\x02", p + 4)) {
        // The name follows the 46 fixed bytes of a directory header, and 22 is the length of the
        // name compared.
        if (s.compare(p + 46, 22, "java/lang/Object.class") == 0) at = p;
    }
    ASSERT_NE(at, 0u);
    test::TestDirectory dir;
    // The true size is 1024, so the data ends one byte early for 1025 and runs one byte over for
    // 1023; both must be refused, not padded or cut.
    for (uint32_t size : {1025u, 1023u, 0x7FFFFFFFu}) {
        std::string d = s;
        // Overwrites the uncompressed size in the directory header, low byte first: 1025 is 0x401
        // and becomes 01 04 00 00. The compressed data stays as it was.
        for (int i = 0; i < 4; i++) d[at + 24 + i] = static_cast<char>(size >> (8 * i));
        auto store = ZipStore::make(dir.write("size.zip", d));
        auto e = store->lookup(hostName("java/lang/Object.class"));
        ASSERT_TRUE(e);
        EXPECT_EQ(faultOf([&] { e->readAll(); }), "zip file is corrupted") << size;
    }
}
