// The read cache against a memory whose readable range ends inside a block.
#include <gtest/gtest.h>

#include "FakeMemory.h"

using dbk::ReadCache;
using dbktest::FakeMemory;

namespace {

std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + (i >> 8));
    return v;
}

// 64 readable blocks from 0x10000; the last block is cut short by 16 bytes.
FakeMemory memory() {
    auto bytes = pattern(64 * 1024 - 16);
    return FakeMemory(0x10000, bytes);
}

}  // namespace

TEST(ReadCache, ServesReadsAcrossBlockEdgesFromOneFetchPerBlock) {
    FakeMemory mem = memory();
    ReadCache cache(mem);
    const struct {
        uint32_t address;
        size_t n;
    } cases[] = {{0x10000, 1}, {0x103FF, 2}, {0x107F0, 600}, {0x10000 + 5000, 1023}};
    for (auto c : cases) {
        std::vector<uint8_t> got(c.n);
        ASSERT_TRUE(cache.read(c.address, got.data(), c.n)) << std::hex << c.address;
        EXPECT_EQ(0, std::memcmp(got.data(), &mem.bytes[c.address - mem.base], c.n));
    }
    int before = mem.reads;
    uint8_t again[2];
    ASSERT_TRUE(cache.read(0x103FF, again, 2));
    EXPECT_EQ(mem.reads, before);  // both blocks are cached
}

TEST(ReadCache, AFailedBlockFailsTheReadAndIsNotKept) {
    FakeMemory mem = memory();
    ReadCache cache(mem);
    uint8_t b[8];
    uint32_t lastBlock = 0x10000 + 63 * 1024;
    EXPECT_FALSE(cache.read(lastBlock, b, 8));  // the block is short: not cached
    EXPECT_EQ(cache.blocks(), 0);
    EXPECT_FALSE(cache.read(lastBlock, b, 8));
    EXPECT_EQ(cache.blockReads(), 2u);
    EXPECT_FALSE(cache.read(0x0FFFC, b, 8));     // starts before the readable range
    EXPECT_FALSE(cache.read(0xFFFFFFFC, b, 8));  // wraps past the top of the address space
}

TEST(ReadCache, ReplacesTheLeastRecentlyUsedBlock) {
    FakeMemory mem = memory();
    ReadCache cache(mem);
    uint8_t b;
    for (uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(cache.read(0x10000 + i * 1024, &b, 1));
    ASSERT_TRUE(cache.read(0x10000, &b, 1));              // block 0 becomes the most recent
    ASSERT_TRUE(cache.read(0x10000 + 30 * 1024, &b, 1));  // evicts block 1
    EXPECT_EQ(cache.blocks(), 20);
    uint64_t reads = cache.blockReads();
    ASSERT_TRUE(cache.read(0x10000, &b, 1));
    EXPECT_EQ(cache.blockReads(), reads);
    ASSERT_TRUE(cache.read(0x10000 + 1024, &b, 1));
    EXPECT_EQ(cache.blockReads(), reads + 1);
    EXPECT_EQ(b, mem.bytes[1024]);
    cache.clear();
    EXPECT_EQ(cache.blocks(), 0);
}
