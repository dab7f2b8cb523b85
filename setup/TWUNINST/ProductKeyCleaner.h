// Removes the server's registry keys, or counts down the installations that share it.
#pragma once

#include "KeyStore.h"

namespace twuninst {

constexpr char kProductKey[] = "Software\\Tessaly\\Tarnwell";
constexpr char kMakerKey[] = "Software\\Tessaly";
constexpr char kUseCountValue[] = "UseCount";

enum class CleanResult {
    NotInstalled,  // the product key does not open
    NoUseCount,    // the count is missing or too long: nothing was changed
    CountedDown,   // the count was written back less one
    Removed,       // the product key and its subkeys are gone
    Failed,        // a key could not be opened, enumerated or deleted: the walk stopped there
};

// With a count of 1 (or less, or no number) deletes the product key with every subkey, depth
// first, and then the maker's key when nothing is left under it; otherwise writes the count less
// one back. Every deletion removes a key or ends the walk, so it cannot repeat forever.
CleanResult cleanProductKeys(KeyStore& store, KeyHandle root);

// Deletes every subkey of key, depth first; false when one could not be deleted.
bool deleteSubkeys(KeyStore& store, KeyHandle key);

}  // namespace twuninst
