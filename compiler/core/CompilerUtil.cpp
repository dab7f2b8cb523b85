// CompilerUtil: assertions, joins, array helpers and index sorts.
#include "CompilerUtil.h"

#include <utility>

#include "CompilerFault.h"
#include "Name.h"

namespace kavo {

// Gives the compiler its shared interned names and small helpers for splitting names, failing
// assertions, joining text and sorting keys with a parallel array. The names are null until init
// has run, and init needs the name pool to exist first. Both public sorts go through one quicksort
// template, which carries each exchange over to the parallel array.
Name* CompilerUtil::initName = nullptr;
Name* CompilerUtil::clinitName = nullptr;
Name* CompilerUtil::thisName = nullptr;
Name* CompilerUtil::superName = nullptr;
Name* CompilerUtil::className = nullptr;
Name* CompilerUtil::errorName = nullptr;
Name* CompilerUtil::evalSupportName = nullptr;

void CompilerUtil::init() {
    initName = Name::internByteArray("<init>");
    clinitName = Name::internByteArray("<clinit>");
    thisName = Name::internByteArray("this");
    superName = Name::internByteArray("super");
    className = Name::internByteArray("class");
    errorName = Name::internByteArray("<error>");
    evalSupportName = Name::internByteArray("tessaly.compiler.loader.EvalSupport");
}

// "a.b.C" gives "C"; a name that ends in a dot gives the empty name.
Name* CompilerUtil::afterLastDot(Name* name) {
    int dot = name->lastIndexOf('.');
    return dot < 0 ? name : name->substring(dot + 1, name->length());
}

Name* CompilerUtil::beforeLastDot(Name* name) {
    int dot = name->lastIndexOf('.');
    // A dot at index 0 leaves nothing before it, so ".C" gives null just as "C" does.
    return dot <= 0 ? nullptr : name->substring(0, dot);
}

void CompilerUtil::checkFailed() {
    throw CompilerFault("assertion failed");
}

void CompilerUtil::checkWithText(bool condition, const std::string& text) {
    if (!condition) throw CompilerFault("assertion failed: " + text);
}

std::u16string CompilerUtil::join(const std::vector<std::u16string>& texts) {
    std::u16string out;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) out += u", ";
        out += texts[i];
    }
    return out;
}

// The answer points to a, b or storage, so it is valid only as long as that string is. Both null
// gives null.
const std::u16string* CompilerUtil::concatText(const std::u16string* a, const std::u16string* b,
                                               std::u16string& storage) {
    if (!a) return b;
    if (!b) return a;
    storage = *a + *b;
    return &storage;
}

namespace {

// Equal keys may be exchanged, so their order is not kept. Keys {3,1,2} with parallel {0,1,2}:
// pivot 1 swaps the first two, giving {1,3,2} and {1,0,2}; the range 1..2 then ends as {1,2,3} and
// {1,2,0}.
template <typename K>
void quicksort(K* keys, int* parallel, int low, int high) {
    // The pivot is copied because the exchanges may move its element; the midpoint is written so
    // that low + high cannot overflow.
    K pivot = keys[low + (high - low) / 2];
    int i = low, j = high;
    while (i <= j) {
        while (keys[i] < pivot) ++i;
        while (pivot < keys[j]) --j;
        // Indexes that meet on one element still step past each other, which ends the loop.
        if (i <= j) {
            std::swap(keys[i], keys[j]);
            std::swap(parallel[i], parallel[j]);
            ++i;
            --j;
        }
    }
    if (low < j) quicksort(keys, parallel, low, j);
    if (i < high) quicksort(keys, parallel, i, high);
}

}  // namespace

void CompilerUtil::sortIndexes(int* keys, int* parallel, int low, int high) {
    if (low < high) quicksort(keys, parallel, low, high);
}

// Entry i of the result is the original index of the key now at i; a count of 0 gives an empty
// result.
std::vector<int> CompilerUtil::sortedIndexesOfChars(char16_t* keys, int count) {
    std::vector<int> perm(count);
    for (int i = 0; i < count; ++i) perm[i] = i;
    if (count > 1) quicksort(keys, perm.data(), 0, count - 1);
    return perm;
}

}  // namespace kavo
