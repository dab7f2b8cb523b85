// Removes the server's registry keys, or counts down the installations that share it.
#include "ProductKeyCleaner.h"

#include <string>

#include "UseCount.h"

namespace twuninst {

namespace {

// Eight characters and the NUL; a longer value is not read and ends as NoUseCount.
constexpr std::size_t kUseCountBytes = 9;

// Deletes the maker's key when it has no subkey left.
void removeEmptyMakerKey(KeyStore& store, KeyHandle root) {
    KeyHandle maker = store.open(root, kMakerKey);
    if (!maker) return;
    std::string name;
    KeyStore::Enum first = store.firstSubkey(maker, name);
    store.close(maker);
    // Failed is not taken as empty, so the key stays when its subkeys cannot be listed.
    if (first == KeyStore::Enum::NoMore) store.remove(root, kMakerKey);
}

}  // namespace

bool deleteSubkeys(KeyStore& store, KeyHandle key) {
    std::string name;
    for (;;) {
        // Asks for the first subkey each time, because the one found before is deleted by now and
        // another has taken its place.
        switch (store.firstSubkey(key, name)) {
            case KeyStore::Enum::NoMore:
                return true;
            case KeyStore::Enum::Failed:
                return false;
            case KeyStore::Enum::Found:
                break;
        }
        KeyHandle child = store.open(key, name);
        if (!child) return false;
        bool emptied = deleteSubkeys(store, child);
        store.close(child);
        if (!emptied || !store.remove(key, name)) return false;
    }
}

CleanResult cleanProductKeys(KeyStore& store, KeyHandle root) {
    KeyHandle product = store.open(root, kProductKey);
    if (!product) return CleanResult::NotInstalled;
    std::string text;
    if (!store.readString(product, kUseCountValue, kUseCountBytes, text)) {
        store.close(product);
        return CleanResult::NoUseCount;
    }
    long count = parseUseCount(text);
    // A count of 3 is written back as "2" and the keys stay; a count of 1 goes on to the deletion
    // below.
    if (count > 1) {
        bool written = store.writeString(product, kUseCountValue, std::to_string(count - 1));
        store.close(product);
        return written ? CleanResult::CountedDown : CleanResult::Failed;
    }
    // Only subkeys are deleted here, so a failure partway leaves the product key and its count in
    // place for another run.
    bool emptied = deleteSubkeys(store, product);
    store.close(product);
    if (!emptied || !store.remove(root, kProductKey)) return CleanResult::Failed;
    // Has to come after the product key is gone, since that key is itself a subkey of the maker's.
    removeEmptyMakerKey(store, root);
    return CleanResult::Removed;
}

}  // namespace twuninst
