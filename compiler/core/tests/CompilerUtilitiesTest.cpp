// Tests of the small compiler utilities: object buffers, queues, bit sets and index sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BitVector.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "Name.h"
#include "ObjectBuffer.h"
#include "QueueList.h"

using namespace kavo;

namespace {
void* obj(intptr_t i) {
    return reinterpret_cast<void*>(i);
}
}  // namespace

TEST(ObjectBufferTest, FullBufferAnswersItsOwnArray) {
    ObjectBuffer* b = new ObjectBuffer();
    for (int i = 1; i <= 32; ++i) b->add(obj(i));
    // The address is noted before toArray. With 32 elements the count equals the array size, and
    // the buffer then hands out its own array instead of a trimmed copy.
    void* storage = b->items.data();
    std::vector<void*> out = b->toArray();
    EXPECT_EQ(out.data(), storage);
    EXPECT_EQ(out.size(), 32u);
    EXPECT_EQ(out[31], obj(32));
}

TEST(ObjectBufferTest, OnlyBuffersThatNeverGrewReturnToThePool) {
    ObjectBuffer* small = ObjectBuffer::take();
    // Both buffers are taken before either goes back, so they must be two different objects.
    ObjectBuffer* grown = ObjectBuffer::take();
    ASSERT_NE(small, grown);
    // 33 elements are one more than the 32 slots, which forces the array to grow.
    for (int i = 0; i < 33; ++i) grown->add(obj(i + 1));
    small->add(obj(7));
    // Read after both takes, so from here on the pool size changes only through buffers coming
    // back.
    int before = ObjectBuffer::poolSize();
    std::vector<void*> a = small->toArray();
    EXPECT_EQ(a, std::vector<void*>{obj(7)});
    EXPECT_EQ(ObjectBuffer::poolSize(), before + 1);
    std::vector<void*> g(33);
    // release copies the elements into the caller's array, which must have room for all 33, and
    // gives the buffer up. Since it grew, the pool stays at before + 1.
    grown->release(g.data());
    EXPECT_EQ(ObjectBuffer::poolSize(), before + 1);
    EXPECT_EQ(g[32], obj(33));
    // The pooled buffer comes back emptied.
    ObjectBuffer* again = ObjectBuffer::take();
    EXPECT_EQ(again, small);
    EXPECT_EQ(again->count, 0);
}

TEST(ObjectBufferTest, ConstructorsOverGivenElements) {
    ObjectBuffer three(obj(1), obj(2), obj(3));
    three.add(obj(4));  // grows past its exact capacity
    EXPECT_EQ(three.toArray(), (std::vector<void*>{obj(1), obj(2), obj(3), obj(4)}));
    ObjectBuffer empty(std::vector<void*>{});
    EXPECT_EQ(empty.count, 0);
    // An empty source still gives one slot, so items.size() is the capacity and only count tells
    // how many elements there are.
    EXPECT_EQ(empty.items.size(), 1u);
    empty.addAll({obj(5), obj(6)});
    EXPECT_EQ(empty.toArray(), (std::vector<void*>{obj(5), obj(6)}));
}

TEST(QueueListTest, FirstInFirstOut) {
    QueueList q;
    EXPECT_TRUE(q.isEmpty());
    q.append(obj(1));
    q.append(obj(2));
    q.append(obj(3));
    EXPECT_EQ(q.size(), 3);
    EXPECT_EQ(q.take(), obj(1));
    // first only looks and leaves the value queued, so removeFirst below drops 2 and the next take
    // answers 3.
    EXPECT_EQ(q.first(), obj(2));
    q.removeFirst();
    EXPECT_EQ(q.take(), obj(3));
    EXPECT_TRUE(q.isEmpty());
    // Removing the last value has to clear tail as well as head, or the next append would link
    // onto a cell that is no longer in the queue.
    EXPECT_EQ(q.tail, nullptr);
    q.append(obj(4));  // an emptied queue takes new values again
    EXPECT_EQ(q.head, q.tail);
    EXPECT_EQ(q.take(), obj(4));
}

TEST(BitVectorTest, GrowthAndBounds) {
    BitVector v;
    EXPECT_EQ(v.toString(), std::string(32, '0'));
    v.set(100);
    // Bit 100 lies in word 100 / 32 = 3, so the vector grows to four words.
    EXPECT_EQ(v.words.size(), 4u);
    EXPECT_TRUE(v.get(100));
    EXPECT_FALSE(v.get(99));
    EXPECT_FALSE(v.get(-1));
    // 128 is the first bit beyond four words. Reading there or below zero answers false and does
    // not grow the vector.
    EXPECT_FALSE(v.get(128));
    v.set(-5);
    v.unset(-5);
    EXPECT_EQ(v.words.size(), 4u);
    v.unset(200);  // unsetting also grows
    // Bit 200 lies in word 200 / 32 = 6, hence seven words.
    EXPECT_EQ(v.words.size(), 7u);
    BitVector r(3, 6);
    // The range runs from 3 up to but not including 6, and toString writes bit 0 first, so bits 3,
    // 4 and 5 show as ones.
    EXPECT_EQ(r.toString().substr(0, 8), "00011100");
}

TEST(BitVectorTest, CombinationsKeepWordsBeyondTheOther) {
    BitVector a;
    a.set(1);
    // Bit 40 falls in the second word, while b below has just one. This difference in length is
    // what the intersection depends on.
    a.set(40);
    BitVector b;
    b.set(2);
    BitVector u = a.copy();
    u.unite(b);
    EXPECT_TRUE(u.get(1) && u.get(2) && u.get(40));
    BitVector i = a.copy();
    i.intersect(b);
    EXPECT_FALSE(i.get(1));
    EXPECT_FALSE(i.get(2));
    EXPECT_TRUE(i.get(40));  // beyond b's one word: kept
    BitVector s;
    s.assign(a);
    EXPECT_EQ(s.words, a.words);
    BitVector c = a.copy();
    c.set(5);
    EXPECT_FALSE(a.get(5));  // a copy has its own words
}

TEST(CompilerUtilTest, SortIndexesCarriesTheParallelArray) {
    int keys[] = {3, 1, 2};
    int par[] = {0, 1, 2};
    // Both bounds are inclusive, so three keys are 0 to 2. Afterwards par tells where each key
    // came from: 1 was at index 1, 2 at index 2 and 3 at index 0.
    CompilerUtil::sortIndexes(keys, par, 0, 2);
    EXPECT_EQ(std::vector<int>(keys, keys + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::vector<int>(par, par + 3), (std::vector<int>{1, 2, 0}));
}

TEST(CompilerUtilTest, SortsAgreeWithStdSortOnRandomKeys) {
    // The fixed seed gives the same arrays on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        int n = 1 + static_cast<int>(rng() % 200);
        std::vector<int> keys(n), par(n);
        for (int i = 0; i < n; ++i) {
            // Just 50 different keys, from -25 to 24, so longer arrays contain many duplicates.
            keys[i] = static_cast<int>(rng() % 50) - 25;
            par[i] = i;
        }
        std::vector<int> orig = keys;
        std::vector<int> expect = keys;
        std::sort(expect.begin(), expect.end());
        CompilerUtil::sortIndexes(keys.data(), par.data(), 0, n - 1);
        EXPECT_EQ(keys, expect);
        // Equal keys may end up in either order, so par is checked by looking up the original key
        // and not against one fixed permutation.
        for (int i = 0; i < n; ++i) EXPECT_EQ(orig[par[i]], keys[i]);

        std::vector<char16_t> chars(n);
        // About a third of the characters lie from 0xFFF0 to 0xFFF9. They must sort last, which a
        // comparison as signed 16-bit values would get wrong.
        for (auto& c : chars)
            c = static_cast<char16_t>(rng() % 3 == 0 ? 0xFFF0 + rng() % 10 : rng() % 300);
        std::vector<char16_t> origChars = chars;
        // Sorts chars in place and also answers the old index of each character.
        std::vector<int> perm = CompilerUtil::sortedIndexesOfChars(chars.data(), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(origChars[perm[i]], chars[i]);
        EXPECT_TRUE(std::is_sorted(chars.begin(), chars.end()));
    }
}

TEST(CompilerUtilTest, ChecksRaiseFaults) {
    EXPECT_NO_THROW(CompilerUtil::check(true));
    try {
        CompilerUtil::check(false);
        // Reached only when check did not throw.
        FAIL();
    } catch (const CompilerFault& f) {
        EXPECT_STREQ(f.what(), "assertion failed");
    }
    try {
        CompilerUtil::checkWithText(false, "scope");
        FAIL();
    } catch (const CompilerFault& f) {
        EXPECT_STREQ(f.what(), "assertion failed: scope");
    }
}

TEST(CompilerUtilTest, Join) {
    EXPECT_EQ(CompilerUtil::join({}), u"");
    EXPECT_EQ(CompilerUtil::join({u"a"}), u"a");
    EXPECT_EQ(CompilerUtil::join({u"a", u"b", u"c"}), u"a, b, c");
}

TEST(CompilerUtilTest, PartsOfDottedNames) {
    struct Case {
        const char* name;
        const char* after;
        const char* before;  // nullptr: none
    } cases[] = {
        {"java.lang.Object", "Object", "java.lang"},
        {"Object", "Object", nullptr},
        {".x", "x", nullptr},
        {"a.", "", "a"},
        {"", "", nullptr},
    };
    // A dot in first place counts as no prefix: ".x" gives null, not an empty name. A dot at the
    // end gives an empty last part.
    for (const Case& c : cases) {
        Name* n = Name::internByteArray(std::string_view(c.name));
        // Interned names with the same text are one object, so comparing pointers is enough.
        EXPECT_EQ(CompilerUtil::afterLastDot(n), Name::internByteArray(std::string_view(c.after)))
            << c.name;
        Name* before = CompilerUtil::beforeLastDot(n);
        if (c.before)
            EXPECT_EQ(before, Name::internByteArray(std::string_view(c.before))) << c.name;
        else
            EXPECT_EQ(before, nullptr) << c.name;
    }
    EXPECT_EQ(CompilerUtil::errorName, Name::internByteArray(std::string_view("<error>")));
}
