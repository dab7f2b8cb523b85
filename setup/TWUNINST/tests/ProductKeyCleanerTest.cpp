// Tests of the product-key clean-up over an in-memory key store.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ProductKeyCleaner.h"

namespace {

using twuninst::CleanResult;
using twuninst::KeyHandle;
using twuninst::KeyStore;

// Keys by full path below the root, each with its string values; deletions and opens of the
// paths in refuseRemove and refuseOpen fail.
class MemoryKeyStore : public KeyStore {
  public:
    static constexpr KeyHandle kRoot = 1;

    // The sorted order matters: firstSubkey jumps to the first path with a given prefix, and
    // remove looks at the path that follows.
    std::map<std::string, std::map<std::string, std::string>> keys;
    std::set<std::string> refuseRemove;
    std::set<std::string> refuseOpen;
    // Counts the calls of open, firstSubkey and remove, the ones a walk repeats; close and the
    // value calls are left out.
    int calls = 0;

    // Creates the parents as well: "A\B\C" adds "A", "A\B" and "A\B\C". Keys that exist already
    // keep their values.
    void add(const std::string& path) {
        for (std::size_t at = path.find('\\'); at != std::string::npos;
             at = path.find('\\', at + 1))
            keys[path.substr(0, at)];
        keys[path];
    }

    KeyHandle open(KeyHandle parent, const std::string& path) override {
        std::string full = join(parent, path);
        if (!count() || !keys.count(full) || refuseOpen.count(full)) return 0;
        // Every successful open gets a new handle, even for the same path, so one forgotten close
        // is enough to make allClosed false.
        KeyHandle handle = next_++;
        open_[handle] = full;
        return handle;
    }
    // A handle that was never opened or is already closed erases nothing and fails the test.
    void close(KeyHandle key) override { EXPECT_EQ(open_.erase(key), 1u); }
    Enum firstSubkey(KeyHandle key, std::string& name) override {
        if (!count()) return Enum::Failed;
        std::string prefix = path(key) + "\\";
        // Paths below the key form one run in the map. A name that still contains a backslash lies
        // deeper than one level and is passed over.
        for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) break;
            name = it->first.substr(prefix.size());
            if (name.find('\\') == std::string::npos) return Enum::Found;
        }
        return Enum::NoMore;
    }
    bool remove(KeyHandle parent, const std::string& path) override {
        std::string full = join(parent, path);
        if (!count() || refuseRemove.count(full)) return false;
        auto after = keys.upper_bound(full);
        if (after != keys.end() && after->first.compare(0, full.size() + 1, full + "\\") == 0)
            return false;  // still has subkeys
        // A path that does not exist erases nothing, so it answers false like a refused one.
        return keys.erase(full) == 1;
    }
    bool readString(KeyHandle key, const std::string& name, std::size_t maxBytes,
                    std::string& value) override {
        auto& values = keys[path(key)];
        auto it = values.find(name);
        // The added 1 is the NUL that a registry string carries: "123456789" takes 10 bytes and is
        // refused when maxBytes is 9.
        if (it == values.end() || it->second.size() + 1 > maxBytes) return false;
        value = it->second;
        return true;
    }
    bool writeString(KeyHandle key, const std::string& name, const std::string& value) override {
        keys[path(key)][name] = value;
        return true;
    }

    bool allClosed() const { return open_.empty(); }

  private:
    std::map<KeyHandle, std::string> open_;
    // Starts above kRoot, so a handed-out handle can't be mistaken for the root.
    KeyHandle next_ = 100;

    // A walk that repeats forever is cut off here and fails the test.
    bool count() {
        // Call 10000 and those after it make the store operations fail, which gives a looping walk
        // a reason to stop.
        if (++calls < 10000) return true;
        ADD_FAILURE() << "the walk does not end";
        return false;
    }
    // The at call throws for a closed or unknown handle, so using a key after its close doesn't
    // pass unnoticed.
    std::string path(KeyHandle key) const { return key == kRoot ? "" : open_.at(key); }
    std::string join(KeyHandle parent, const std::string& path) const {
        std::string base = this->path(parent);
        return base.empty() ? path : base + "\\" + path;
    }
};

const std::string kProduct = "Software\\Tessaly\\Tarnwell";

// The tree has nested subkeys, values on two levels and a neighbour, "Software\Other", that no
// clean-up may touch.
MemoryKeyStore installed(const std::string& useCount) {
    MemoryKeyStore store;
    store.add(kProduct + "\\CurrentVersion\\Admin");
    store.add(kProduct + "\\CurrentVersion\\Deep\\Deeper");
    store.add(kProduct + "\\Clients");
    store.add("Software\\Other");
    store.keys[kProduct]["UseCount"] = useCount;
    store.keys[kProduct + "\\CurrentVersion"]["RootDirectory"] = "C:\\Tarnhold";
    return store;
}

TEST(ProductKeyCleaner, CountAboveOneIsCountedDownAndNothingElseChanges) {
    // The "10" case covers a count that loses a digit, and "2" is the smallest count that is still
    // only lowered.
    const std::pair<const char*, const char*> cases[] = {{"3", "2"}, {"10", "9"}, {"2", "1"}};
    for (const auto& [given, left] : cases) {
        MemoryKeyStore store = installed(given);
        auto before = store.keys;
        EXPECT_EQ(twuninst::cleanProductKeys(store, MemoryKeyStore::kRoot),
                  CleanResult::CountedDown);
        // Comparing the whole map after changing this one value shows that no other key or value
        // was altered.
        before[kProduct]["UseCount"] = left;
        EXPECT_EQ(store.keys, before) << given;
        EXPECT_TRUE(store.allClosed());
    }
}

TEST(ProductKeyCleaner, LastInstallationRemovesTheProductAndAnEmptyMakerKey) {
    // "abc" and the empty text are read as 1, and 0 and -2 lie below it, so all of them mean that
    // no other installation remains.
    for (const char* count : {"1", "0", "-2", "abc", ""}) {
        MemoryKeyStore store = installed(count);
        EXPECT_EQ(twuninst::cleanProductKeys(store, MemoryKeyStore::kRoot), CleanResult::Removed);
        std::set<std::string> left;
        for (const auto& entry : store.keys) left.insert(entry.first);
        EXPECT_EQ(left, (std::set<std::string>{"Software", "Software\\Other"})) << count;
        EXPECT_TRUE(store.allClosed());
    }
}

// The second product is a subkey of the maker key, so that key isn't empty once the first product
// is gone. The result is still Removed.
TEST(ProductKeyCleaner, MakerKeyStaysWhileItHoldsAnotherProduct) {
    MemoryKeyStore store = installed("1");
    store.add("Software\\Tessaly\\Other Product");
    EXPECT_EQ(twuninst::cleanProductKeys(store, MemoryKeyStore::kRoot), CleanResult::Removed);
    EXPECT_TRUE(store.keys.count("Software\\Tessaly\\Other Product"));
    EXPECT_FALSE(store.keys.count(kProduct));
}

TEST(ProductKeyCleaner, UnreadableCountOrMissingProductChangesNothing) {
    const struct {
        const char* name;
        CleanResult result;
        void (*prepare)(MemoryKeyStore&);
    } cases[] = {
        {"no value", CleanResult::NoUseCount,
         [](MemoryKeyStore& s) { s.keys[kProduct].erase("UseCount"); }},
        {"9 characters", CleanResult::NoUseCount,
         [](MemoryKeyStore& s) { s.keys[kProduct]["UseCount"] = "123456789"; }},
        {"no product key", CleanResult::NotInstalled,
         [](MemoryKeyStore& s) { s.refuseOpen.insert(kProduct); }},
    };
    // Each case spoils one thing in an otherwise removable installation with a count of 1, so the
    // unchanged map is due to that one thing.
    for (const auto& c : cases) {
        MemoryKeyStore store = installed("1");
        c.prepare(store);
        auto before = store.keys;
        EXPECT_EQ(twuninst::cleanProductKeys(store, MemoryKeyStore::kRoot), c.result) << c.name;
        EXPECT_EQ(store.keys, before) << c.name;
        EXPECT_TRUE(store.allClosed()) << c.name;
    }
}

TEST(ProductKeyCleaner, KeyThatCannotBeDeletedOrOpenedEndsTheWalk) {
    // The deepest key is the one that fails, so all its parents have to survive with it.
    const std::string deep = kProduct + "\\CurrentVersion\\Deep\\Deeper";
    for (const bool openFails : {false, true}) {
        MemoryKeyStore store = installed("1");
        (openFails ? store.refuseOpen : store.refuseRemove).insert(deep);
        EXPECT_EQ(twuninst::cleanProductKeys(store, MemoryKeyStore::kRoot), CleanResult::Failed);
        // Staying below the limit shows that the walk stopped by itself at the failure and wasn't
        // cut off by count.
        EXPECT_LT(store.calls, 10000);
        EXPECT_TRUE(store.keys.count(deep));
        EXPECT_TRUE(store.keys.count("Software\\Tessaly"));
        EXPECT_TRUE(store.allClosed());
    }
}

}  // namespace
