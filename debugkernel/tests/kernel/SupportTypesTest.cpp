// Ring list, segmented array, hash table, string pool and address value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AddrValue.h"
#include "ListLink.h"
#include "SegArray.h"
#include "StringPool.h"

using namespace dbk;

namespace {

// Exercises the support containers and the address value, partly with fixed cases and partly
// against standard containers as reference. Node counts its living instances through a shared
// counter, which lets the ring tests see whether deleteAll really deletes. Elem and elemKey serve
// the segmented array tests, where expectSame compares the array with a std::map that went through
// the same operations. The string pool tests rest on pointer identity: equal interned texts must
// give the same address.
struct Node : ListLink {
    explicit Node(int v, int* alive = nullptr) : v(v), alive(alive) {
        if (alive) ++*alive;
    }
    ~Node() override {
        if (alive) --*alive;
    }
    int v;
    int* alive;
};

std::vector<int> values(const TypedList<Node>& l) {
    std::vector<int> out;
    for (Node* n : l) out.push_back(n->v);
    return out;
}

TEST(RingList, SingleElementVisitedOnceAndRemovable) {
    TypedList<Node> l;
    Node a(1);
    l.append(&a);
    // A lone element links to itself, so the ring is closed even at length one and iteration has
    // to stop after one round.
    EXPECT_EQ(a.link, &a);
    EXPECT_EQ(values(l), std::vector<int>{1});
    EXPECT_TRUE(l.remove(&a));
    EXPECT_TRUE(l.empty());
    // Removing an element that is no longer in the list is reported as false and leaves the list
    // usable.
    EXPECT_FALSE(l.remove(&a));
    EXPECT_EQ(values(l), std::vector<int>{});
}

TEST(RingList, RemovingWhileIteratingVisitsEveryOtherElement) {
    int alive = 0;
    TypedList<Node> l;
    for (int i = 0; i < 6; ++i) l.append(new Node(i, &alive));
    std::vector<int> seen;
    for (Node* n : l) {
        seen.push_back(n->v);
        if (n->v % 2 == 0) {
            l.remove(n);
            // The node is freed inside the loop body, so the iterator must have fetched the next
            // element before handing out this one. Removing 0 also changes the first element
            // during the walk.
            delete n;
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(values(l), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(l.first()->v, 1);
    EXPECT_EQ(static_cast<Node*>(l.last())->v, 5);
    l.deleteAll();
    EXPECT_EQ(alive, 0);
}

TEST(RingList, RemoveLastKeepsRingClosed) {
    TypedList<Node> l;
    Node a(1), b(2), c(3);
    l.append(&a), l.append(&b), l.append(&c);
    Node foreign(9);
    // An element that was never appended is refused, and the ring of three stays as it was.
    EXPECT_FALSE(l.remove(&foreign));
    EXPECT_TRUE(l.remove(&c));
    // With c gone, b is the last element and must point back to a. The append that follows works
    // only if the last pointer moved to b as well.
    EXPECT_EQ(b.link, &a);
    l.append(&c);
    EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3}));
}

struct Elem {
    int32_t k;
    int32_t payload;
    int32_t key() const { return k; }
};
// Key callback for the untyped SegArray, which is told just the element size and so passes raw
// element addresses.
int32_t elemKey(const void* p) {
    return static_cast<const Elem*>(p)->k;
}

// Checks the array against the reference map: count, every key found with its payload,
// order of keys within the whole array when it is one block.
void expectSame(SegArray& a, const std::map<int32_t, int32_t>& ref, bool wholeSorted) {
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.count(), ref.size());
    std::vector<int32_t> keys;
    a.forEach([&](void* p) {
        keys.push_back(static_cast<Elem*>(p)->k);
        return true;
    });
    // A multiset keeps duplicates, so an element stored twice shows up in the size instead of
    // collapsing into one key.
    std::multiset<int32_t> got(keys.begin(), keys.end());
    ASSERT_EQ(got.size(), ref.size());
    for (auto [k, v] : ref) {
        auto* e = static_cast<Elem*>(a.find(k));
        ASSERT_NE(e, nullptr) << k;
        EXPECT_EQ(e->payload, v);
    }
    if (wholeSorted) {
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    }
}

class SegArrayRandom : public ::testing::TestWithParam<bool> {};

TEST_P(SegArrayRandom, AgreesWithMapUnderRandomOperations) {
    bool single = GetParam();
    // The small first chunk of 3 makes growth happen early and often.
    SegArray a(sizeof(Elem), &elemKey, single, false, 3);
    std::map<int32_t, int32_t> ref;
    std::mt19937 rng(single ? 11 : 12);
    std::uniform_int_distribution<int32_t> keyDist(-300, 300);
    for (int step = 0; step < 20000; ++step) {
        int32_t k = keyDist(rng);
        // Two of the four outcomes insert, one removes and one looks up, so the array tends to
        // fill while removals keep opening gaps.
        switch (rng() % 4) {
            case 0:
            case 1:
                // Keys already present are skipped, because the map holds one value per key and
                // could not mirror a second element.
                if (!ref.count(k)) {
                    Elem e{k, step};
                    auto* stored = static_cast<Elem*>(a.insertSorted(&e));
                    ASSERT_EQ(stored->k, k);
                    ref[k] = step;
                }
                break;
            case 2:
                // Both sides remove the key in the same expression, so array and map stay in step
                // whether or not it was there.
                EXPECT_EQ(a.removeByKey(k), ref.erase(k) == 1) << k;
                break;
            default: {
                auto* e = static_cast<Elem*>(a.find(k));
                auto it = ref.find(k);
                if (it == ref.end()) {
                    EXPECT_EQ(e, nullptr) << k;
                } else {
                    ASSERT_NE(e, nullptr) << k;
                    EXPECT_EQ(e->payload, it->second);
                }
            }
        }
        // The full comparison is costly, so it runs at steps 0, 997, 1994 and so on, and once more
        // at the end.
        if (step % 997 == 0) expectSame(a, ref, single);
    }
    expectSame(a, ref, single);
    if (single) {
        // In single-block mode growth must enlarge the one block, not add a second.
        EXPECT_LE(a.chunkCount(), 1);
    }
    a.clear();
    EXPECT_EQ(a.count(), 0u);
    EXPECT_EQ(a.find(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, SegArrayRandom, ::testing::Values(true, false));

TEST(SegArray, MultiChunkAppendsNeverMoveStoredElements) {
    SegArray a(sizeof(Elem), &elemKey, false, false, 2);
    std::vector<std::pair<Elem*, int32_t>> stored;
    for (int32_t i = 0; i < 100; ++i) {
        // Keys fall while i rises, so append stores them in the order given and not by key.
        Elem e{-i, i};
        stored.push_back({static_cast<Elem*>(a.append(&e)), -i});
    }
    for (auto [p, k] : stored) EXPECT_EQ(p->k, k);
    EXPECT_EQ(a.count(), 100u);
    EXPECT_GT(a.chunkCount(), 1);
    // Chunks double: 2 + 4 + 8 + 16 + 32 + 64 holds 100 elements in six chunks.
    EXPECT_EQ(a.chunkCount(), 6);
}

TEST(SegArray, SingleBlockOutOfOrderKeysAllFound) {
    SegArrayOf<Elem> a(true, 1);
    // The keys include both ends of the int32_t range, where comparing by subtraction would
    // overflow. The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int.
    const int32_t keys[] = {5, -7, 100, 0, -2147483647 - 1, 2147483647, 3, -1};
    for (int32_t k : keys) a.insertSorted(Elem{k, k ^ 0x5A5A});
    for (int32_t k : keys) {
        Elem* e = a.find(k);
        ASSERT_NE(e, nullptr) << k;
        EXPECT_EQ(e->payload, k ^ 0x5A5A);
    }
    EXPECT_EQ(a.find(4), nullptr);
}

int destroyed = 0;
void countDestroy(void*) {
    ++destroyed;
}

TEST(SegArray, OwningArrayDestroysRemovedAndClearedElements) {
    // The counter is global and has to be reset for a repeated run of the test.
    destroyed = 0;
    SegArray a(sizeof(Elem), &elemKey, false, true, 2, &countDestroy);
    for (int32_t i = 0; i < 5; ++i) {
        Elem e{i, 0};
        a.insertSorted(&e);
    }
    EXPECT_TRUE(a.removeByKey(3));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(a.removeByKey(3));
    // This element has the key of a stored one but lies outside the array, so remove must go by
    // address and refuse it.
    Elem outside{0, 0};
    EXPECT_FALSE(a.remove(&outside));
    a.clear();
    // One element was destroyed by removeByKey and the remaining four by clear; the refused
    // removals added nothing.
    EXPECT_EQ(destroyed, 5);
}

TEST(StringPool, InterningGivesOnePointerPerText) {
    StringPool pool;
    const char* a = pool.intern("java/lang/Object");
    std::string same = "java/lang/Object";
    // The text comes from another buffer, so the match must be by content and not by address.
    EXPECT_EQ(pool.intern(same.c_str()), a);
    EXPECT_NE(pool.intern("java/lang/String"), a);
    EXPECT_STREQ(a, "java/lang/Object");
    const char* c = pool.copy("java/lang/Object");
    // copy gives a separate string even though the text is already interned.
    EXPECT_NE(c, a);
    EXPECT_STREQ(c, a);
    // The empty text is the exception: two copies of it share one address.
    EXPECT_EQ(pool.copy(""), pool.copy(""));
}

TEST(StringPool, ManyTextsSurviveTableGrowthAndBlockChanges) {
    StringPool pool;
    std::map<std::string, const char*> seen;
    for (int i = 0; i < 3000; ++i) {
        // 7919 and 4000 have no common factor, so the 3000 values of i give 3000 different names
        // in scattered order: 0 gives name0, 1 gives name3919, 2 gives name3838.
        std::string t = "name" + std::to_string(i * 7919 % 4000);
        const char* p = pool.intern(t.c_str());
        auto [it, fresh] = seen.emplace(t, p);
        EXPECT_EQ(it->second, p) << t;
        (void)fresh;
    }
    // Checked after all inserts, since growth of the table or a new block must not move texts
    // already handed out.
    for (auto& [t, p] : seen) EXPECT_STREQ(p, t.c_str());
    EXPECT_GT(pool.blockCount(), 1);
    pool.reset();
    EXPECT_EQ(pool.lookup("name0"), nullptr);
    EXPECT_EQ(pool.blockCount(), 0);
}

TEST(StringPool, LongTextsFitExactlyOrGetTheirOwnBlock) {
    StringPool pool;
    // 1019 characters plus the terminating zero take 1020 bytes and still fit a single block,
    // while 5000 need a block of their own.
    std::string fits(1019, 'a'), longer(5000, 'b');
    const char* f = pool.intern(fits.c_str());
    EXPECT_EQ(std::strlen(f), 1019u);
    EXPECT_EQ(pool.blockCount(), 1);
    const char* l = pool.intern(longer.c_str());
    EXPECT_EQ(l, pool.intern(longer.c_str()));
    EXPECT_EQ(std::string(l), longer);
}

TEST(StringPool, ParentTextsAreReused) {
    StringPool parent;
    const char* p = parent.intern("shared");
    StringPool child(&parent);
    EXPECT_EQ(child.intern("shared"), p);
    const char* own = child.intern("own");
    // A text new to both pools goes into the child; interning there must not write to the parent.
    EXPECT_EQ(parent.lookup("own"), nullptr);
    EXPECT_EQ(child.lookup("own"), own);
}

TEST(AddrValue, MakeAndFlattenByKind) {
    struct Case {
        int kind;
        uint32_t value;
        uint8_t storedKind;
        uint16_t segment;
        uint32_t offset;
        uint32_t flat;
    } cases[] = {
        {1, 0x12345678, 1, 0, 0x5678, 0x5678},
        {2, 0x12345678, 2, 0, 0x12345678, 0x12345678},
        {3, 0x12345678, 3, 0x1234, 0x5678, 0x12345678},
        {3, 0x0001FFFF, 3, 0x0001, 0xFFFF, 0x0001FFFF},
        {4, 0xFFFFFFFF, 4, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {0, 0x1234, 0, 0, 0, 0},
        {5, 0x1234, 0, 0, 0, 0},
        {-1, 0x1234, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Kind 1 keeps the low 16 bits, kinds 2 and 4 the whole value, and kind 3 splits it, so
        // that 0x12345678 becomes segment 0x1234 and offset 0x5678. Kinds outside 1 to 4 give an
        // all-zero value.
        AddrValue a = AddrValue::make(c.kind, c.value);
        EXPECT_EQ(a.kind, c.storedKind) << c.kind;
        EXPECT_EQ(a.segment, c.segment) << c.kind;
        EXPECT_EQ(a.offset, c.offset) << c.kind;
        EXPECT_EQ(a.flatten(), c.flat) << c.kind;
    }
}

}  // namespace
