// Tests of the zip reader against archives made by the zip tool: stored, deflated, damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "ZipArchive.h"

namespace {
namespace fs = std::filesystem;

// Reads to the end of the stream in binary mode; a file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes an archive with the zip tool from the given files; level 0 stores, 9 deflates.
std::vector<uint8_t> makeArchive(const std::vector<std::pair<std::string, std::string>>& files,
                                 int level) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Leftovers under the same name are removed first, since zip would add to an existing out.zip.
    fs::path dir = fs::temp_directory_path() / ("javavm-zip-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Only the subdirectory a is made, so a file name may use no other.
    fs::create_directories(dir / "a");
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // zip reads them.
    for (const auto& [name, text] : files)
        std::ofstream(dir / name, std::ios::binary) << text;
    // -X leaves out extra file attributes, which keeps the entry headers short. Names are put in
    // single quotes and must not contain one.
    std::string cmd = "cd '" + dir.string() + "' && zip -q -X -" + std::to_string(level) +
                      " out.zip";
    // Files are named one by one, so their order is the order of the entries and no entry for the
    // directory a appears.
    for (const auto& f : files)
        cmd += " '" + f.first + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> bytes = readAll(dir / "out.zip");
    fs::remove_all(dir);
    return bytes;
}

// A long repetitive text that deflates well, a short one in a subdirectory, and an empty one with
// no data to inflate. The damage test relies on A.class being first.
const std::vector<std::pair<std::string, std::string>> files = {
    {"A.class", std::string(5000, 'x') + "tail"},
    {"a/B.class", "short"},
    {"empty.txt", ""},
};

TEST(ZipArchive, ReadsStoredAndDeflatedEntries) {
    for (int level : {0, 9}) {
        javavm::ZipArchive zip(makeArchive(files, level));
        ASSERT_TRUE(zip.open()) << level;
        EXPECT_EQ(zip.size(), files.size());
        for (const auto& [name, text] : files) {
            std::vector<uint8_t> out;
            ASSERT_TRUE(zip.read(name, out)) << name << " " << level;
            EXPECT_EQ(std::string(out.begin(), out.end()), text) << name << " " << level;
        }
        std::vector<uint8_t> out;
        EXPECT_FALSE(zip.read("missing.class", out));
        EXPECT_FALSE(zip.read("a/b.class", out)); // names are case-sensitive
    }
}

TEST(ZipArchive, DamageIsDetected) {
    std::vector<uint8_t> good = makeArchive(files, 9);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool opens;
    };
    std::vector<uint8_t> flipped = good;
    // The local header takes 30 bytes and the name A.class 7, so data starts at 37 and byte 40 is
    // the fourth of it.
    flipped[40] ^= 0xFF; // inside the first entry's data: CRC or inflation fails
    // The end record of a zip is at least 22 bytes long, so losing 10 damages it and the directory
    // cannot be located.
    std::vector<uint8_t> cut(good.begin(), good.end() - 10);
    // 30 bytes are just the fixed part of the first entry's header.
    std::vector<uint8_t> noDirectory(good.begin(), good.begin() + 30);
    for (const Case& c : {Case{"flipped", flipped, true}, Case{"cut", cut, false},
                          Case{"no directory", noDirectory, false}, Case{"empty", {}, false}}) {
        javavm::ZipArchive zip(c.bytes);
        EXPECT_EQ(zip.open(), c.opens) << c.what;
        std::vector<uint8_t> out;
        // The flipped archive still opens because its directory is intact; the damage shows only
        // when the entry is read.
        if (c.opens) {
            EXPECT_FALSE(zip.read("A.class", out)) << c.what;
        }
    }
}
}  // namespace
