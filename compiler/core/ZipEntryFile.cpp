// ZipEntryFile: reads one archive entry whole, stored or raw-deflated, and lists directory
// prefixes.
#include "ZipEntryFile.h"

#include <algorithm>
#include <cstring>

#include "Host.h"
#include "HostSystem.h"

namespace kavo {

namespace {

// The largest expansion of deflate data: 1032 to 1, plus a little for block headers.
bool plausibleInflation(uint64_t size, uint64_t compressed) {
    // The product is computed in 64 bits and cannot wrap. Ten compressed bytes allow at most 10 *
    // 1032 + 64 = 10384 bytes, so a false size in the directory cannot make readAll allocate far
    // more than the data could fill.
    return size <= compressed * 1032 + 64 && size <= 0x7FFFFFFF;
}

}  // namespace

ZipEntryFile::ZipEntryFile(std::shared_ptr<ZipStore> s, const std::string& n)
    : store(std::move(s)), name(n), dirPrefix(n) {
    // The closing separator keeps a prefix search for "ja" from matching names under "java".
    if (dirPrefix.empty() || dirPrefix.back() != HostSystem::fileSeparator) {
        dirPrefix += HostSystem::fileSeparator;
    }
}

int ZipEntryFile::findIndex() {
    // A miss stays -1 and is searched again on the next call; a found index is kept, as the
    // store's names are not reordered after construction.
    if (index < 0 && store->isOpen()) index = store->indexOf(name);
    return index;
}

bool ZipEntryFile::equals(IStoreEntry& other) {
    auto* z = dynamic_cast<ZipEntryFile*>(&other);
    return z && z->store->equals(*store) && z->name == name;
}

int32_t ZipEntryFile::hashCode() {
    // Unsigned arithmetic lets the sum and the shift wrap without signed overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(store->hashCode()) +
                                (static_cast<uint32_t>(textHash(name)) << 10));
}

std::string ZipEntryFile::toString() {
    return getCanonicalPath().value_or(*getPath());
}

int64_t ZipEntryFile::timeStamp() {
    // Zero means not looked up yet. The -1 for a missing entry is cached as well, so it is not
    // searched for again.
    if (cachedStamp == 0) {
        int i = findIndex();
        cachedStamp = i < 0 ? -1 : Host::dosTime2timeStamp(store->entryDosTime(i));
    }
    return cachedStamp;
}

std::optional<std::string> ZipEntryFile::getName() {
    size_t i = name.find_last_of(HostSystem::fileSeparator);
    return i == std::string::npos ? name : name.substr(i + 1);
}

std::optional<std::string> ZipEntryFile::getPath() {
    return *store->getPath() + HostSystem::fileSeparator + name;
}

std::optional<std::string> ZipEntryFile::getCanonicalPath() {
    auto base = store->getCanonicalPath();
    if (!base) return std::nullopt;
    return *base + HostSystem::fileSeparator + name;
}

bool ZipEntryFile::exists() {
    if (index >= 0) return true;
    if (!store->isOpen()) return false;
    // A directory may have no entry of its own, so a name that merely leads to other entries also
    // counts.
    return findIndex() >= 0 || store->hasEntryUnder(dirPrefix);
}

bool ZipEntryFile::isDirectory() {
    return store->isOpen() && store->hasEntryUnder(dirPrefix);
}

std::optional<Bytes> ZipEntryFile::readAll() {
    // A missing entry passes -1, which readRaw answers with an IOFault.
    ZipStore::RawEntry raw = store->readRaw(findIndex());
    if (raw.method == 0) return std::move(raw.data);
    if (!plausibleInflation(raw.size, raw.data.size())) throw IOFault("zip file is corrupted");
    Bytes out(raw.size);
    if (!Host::inflateFully(out, raw.data)) throw IOFault("zip file is corrupted");
    return out;
}

int32_t ZipEntryFile::read(std::span<uint8_t> buffer) {
    ZipStore::RawEntry raw = store->readRaw(findIndex());
    if (raw.method == 0) {
        size_t n = std::min(buffer.size(), raw.data.size());
        if (n > 0) std::memcpy(buffer.data(), raw.data.data(), n);
        // The full size is returned even if the buffer took only the first part, so a caller can
        // compare it with the buffer's length.
        return static_cast<int32_t>(raw.data.size());
    }
    // Unlike stored data, a deflated entry is not partly delivered: a short buffer stays untouched
    // and only the needed size is returned.
    if (buffer.size() < raw.size) return static_cast<int32_t>(raw.size);
    if (!plausibleInflation(raw.size, raw.data.size()) ||
        !Host::inflateFully(buffer.subspan(0, raw.size), raw.data)) {
        throw IOFault("zip file is corrupted");
    }
    return static_cast<int32_t>(raw.size);
}

std::optional<NameList> ZipEntryFile::list() {
    if (!isDirectory()) throw IOFault("not a directory");
    return listDirectory(*store, dirPrefix);
}

StoreRef ZipEntryFile::lookup(const std::string& child) {
    // Builds the entry without checking that it exists, unlike ZipStore::lookup, which returns
    // nullptr for a missing one.
    return std::make_shared<ZipEntryFile>(store, dirPrefix + child);
}

NameList ZipEntryFile::listDirectory(const ZipStore& store, const std::string& prefix) {
    NameList out;
    const auto& names = store.entryNames();
    // In sorted order the names sharing a prefix are adjacent, so the walk starts at the first
    // candidate and stops at the first mismatch.
    auto it = std::lower_bound(names.begin(), names.end(), prefix);
    for (; it != names.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
        std::string rest = it->substr(prefix.size());
        // For prefix "a/", the name "a/b" gives "b", while "a/" itself leaves nothing and "a/b/c"
        // lies deeper; both of those are skipped.
        if (!rest.empty() && rest.find(HostSystem::fileSeparator) == std::string::npos) {
            out.push_back(rest);
        }
    }
    return out;
}

}  // namespace kavo
