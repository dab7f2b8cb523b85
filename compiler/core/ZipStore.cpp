// ZipStore: finds the end record, reads and checks the central directory, sorts and searches it.
#include "ZipStore.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "FileEntry.h"
#include "Host.h"
#include "HostSystem.h"
#include "ZipEntryFile.h"

namespace kavo {

namespace {

// Opens an archive, loads its central directory into parallel vectors and serves entries from them
// by index. The constructor finds the end record from the back of the file, parses each directory
// entry and sorts all vectors by name, which the binary searches in indexOf and hasEntryUnder rely
// on. Entry data is read from the file only when readRaw is called. A null archive pointer marks
// the store as closed, whether opening failed or close() was called.
constexpr size_t kEndRecord = 22, kDirEntry = 46, kWindow = 1024;

uint32_t le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    // Each half is already unsigned, so shifting the upper one by 16 cannot overflow a signed int.
    return le16(p) | le16(p + 2) << 16;
}

bool seekTo(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
    // The 64-bit call is needed because long has 32 bits on Windows, which would limit offsets to
    // 2 GB.
    return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Leaves the file position at the end; readAt seeks before each read, so nothing depends on it.
std::optional<uint64_t> lengthOf(std::FILE* f) {
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END) != 0) return std::nullopt;
    long long n = _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END) != 0) return std::nullopt;
    off_t n = ftello(f);
#endif
    if (n < 0) return std::nullopt;
    return static_cast<uint64_t>(n);
}

}  // namespace

ZipStore::ZipStore(const std::string& path) : file(FileEntry::normalize(path)) {
    if (HostSystem::fileKind(file) != HostSystem::FileKind::File) return;
    archive = std::fopen(file.c_str(), "rb");
    if (!archive) return;
    try {
        auto length = lengthOf(archive);
        if (!length) throw IOFault("read error");
        archiveLength = *length;
        Bytes directory = readCentralDirectory();
        // The first two bytes are the entry count that readCentralDirectory put there, so the
        // entries themselves start at offset 2. That method has also checked that the directory is
        // large enough for this many entries, which bounds the resizes below.
        size_t n = le16(directory.data());
        names.resize(n);
        localHeaderOffset.resize(n);
        dosTime.resize(n);
        size.resize(n);
        compressedSize.resize(n);
        size_t offset = 2;
        for (size_t i = 0; i < n; i++) offset = readDirEntry(directory, offset, i);
        // Archives are usually written in name order; strictly ascending names need no sort.
        bool ascending = std::adjacent_find(names.begin(), names.end(),
                                            std::greater_equal<std::string>()) == names.end();
        // Equal neighbours count as not ascending, so duplicates take the sorting path too.
        if (n > 0 && !ascending) {
            // Sorting indices instead of names gives one order that can be applied to every
            // vector. For names c, a, b the order becomes 1, 2, 0.
            std::vector<size_t> order(n);
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(),
                      [&](size_t a, size_t b) { return names[a] < names[b]; });
            // Reads from a copy, since writing in place would overwrite values still to be moved.
            // Each vector must go through this, or an index would pair a name with another entry's
            // data.
            auto permute = [&](auto& v) {
                auto copy = v;
                for (size_t i = 0; i < n; i++) v[i] = std::move(copy[order[i]]);
            };
            permute(names);
            permute(localHeaderOffset);
            permute(dosTime);
            permute(size);
            permute(compressedSize);
        }
    } catch (const IOFault&) {
        // A malformed archive does not make the constructor throw; it leaves a closed store with
        // no names.
        close();
        names.clear();
    }
}

ZipStore::~ZipStore() {
    close();
}

void ZipStore::readAt(uint64_t offset, uint8_t* buffer, size_t length, const char* failure) {
    if (!archive) throw IOFault("cannot open");
    // The offset is tested first so that the subtraction cannot wrap below zero. A short read
    // counts as a failure too.
    if (offset > archiveLength || length > archiveLength - offset || !seekTo(archive, offset) ||
        (length > 0 && std::fread(buffer, 1, length, archive) != length)) {
        throw IOFault(failure);
    }
}

Bytes ZipStore::readCentralDirectory() {
    uint8_t window[kWindow];
    uint64_t end = archiveLength;
    // Searches backwards in windows, as the end record may be followed by a comment of variable
    // length.
    while (end >= kEndRecord) {
        size_t w = static_cast<size_t>(std::min<uint64_t>(kWindow, end));
        uint64_t start = end - w;
        readAt(start, window, w, "read error");
        for (size_t i = w - kEndRecord + 1; i-- > 0;) {
            const uint8_t* r = window + i;
            if (r[0] != 'P' || r[1] != 'K' || r[2] != 5 || r[3] != 6) continue;
            uint64_t recordStart = start + i;
            // The record's comment must end exactly at the end of the file, which rejects a
            // signature that merely occurs inside other data.
            if (recordStart + kEndRecord + le16(r + 20) != archiveLength) continue;
            // The directory must lie within the archive, before its end record.
            uint64_t dirSize = le32(r + 12), dirOffset = le32(r + 16);
            uint64_t count = le16(r + 10);
            // Both values come from 32-bit fields, so their 64-bit sum cannot wrap. Checking
            // before the allocation keeps its size within that of the archive.
            if (dirOffset + dirSize > recordStart || count * kDirEntry > dirSize) {
                throw IOFault("bad zip file");
            }
            Bytes directory(static_cast<size_t>(dirSize) + 2);
            directory[0] = r[10];
            directory[1] = r[11];
            readAt(dirOffset, directory.data() + 2, static_cast<size_t>(dirSize), "read error");
            return directory;
        }
        // Consecutive windows overlap by 21 bytes, so a 22-byte record cut by a window's start
        // lies whole in the next one. For 3000 bytes the first window starts at 1976 and the next
        // ends at 1997. After a window starting at 0, end is 21 and the loop stops.
        end = start + kEndRecord - 1;
    }
    throw IOFault("bad zip file");
}

size_t ZipStore::readDirEntry(const Bytes& directory, size_t offset, size_t i) {
    if (offset > directory.size() || directory.size() - offset < kDirEntry) {
        throw IOFault("bad dir entry");
    }
    const uint8_t* e = directory.data() + offset;
    if (le32(e) != 0x02014b50) throw IOFault("bad dir entry");
    size_t nameLength = le16(e + 28), extra = le16(e + 30), comment = le16(e + 32);
    size_t next = offset + kDirEntry + nameLength + extra + comment;
    // Must come before the name is read, because the lengths are taken from the file.
    if (next > directory.size()) throw IOFault("bad dir entry");
    dosTime[i] = static_cast<int32_t>(le32(e + 12));
    compressedSize[i] = le32(e + 20);
    size[i] = le32(e + 24);
    localHeaderOffset[i] = le32(e + 42);
    std::string name(reinterpret_cast<const char*>(e + kDirEntry), nameLength);
    for (char& c : name) {
        // Names are converted before the constructor sorts them, so order and lookups both use the
        // host separator.
        if (c == '/' || c == '\\') c = HostSystem::fileSeparator;
    }
    names[i] = std::move(name);
    return next;
}

ZipStore::RawEntry ZipStore::readRaw(int i) {
    if (!archive || i < 0 || static_cast<size_t>(i) >= names.size()) throw IOFault("cannot open");
    uint8_t header[30];
    readAt(localHeaderOffset[i], header, sizeof header, "zip file is corrupted");
    if (le32(header) != 0x04034b50) throw IOFault("zip file is corrupted");
    if (le16(header + 6) & 1) throw IOFault("zip file is encrypted");
    // The name and extra lengths are taken from the local header, as its extra field may differ
    // from the directory's. With the header at 100, a 10-byte name and 4 extra bytes, the data
    // starts at 144.
    uint64_t dataStart =
        uint64_t{localHeaderOffset[i]} + sizeof header + le16(header + 26) + le16(header + 28);
    RawEntry raw{Bytes(), static_cast<int>(le16(header + 8)), size[i]};
    // Checked before the resize, so a false compressed size cannot cause an allocation larger than
    // the archive.
    if (dataStart > archiveLength || compressedSize[i] > archiveLength - dataStart) {
        throw IOFault("zip file is corrupted");
    }
    raw.data.resize(compressedSize[i]);
    readAt(dataStart, raw.data.data(), raw.data.size(), "zip file is corrupted");
    return raw;
}

bool ZipStore::equals(IStoreEntry& other) {
    auto* z = dynamic_cast<ZipStore*>(&other);
    return z && FileEntry::absolutePath(z->file) == FileEntry::absolutePath(file) &&
           z->timeStamp() == timeStamp();
}

int32_t ZipStore::hashCode() {
    return FileEntry::pathStampHash(file, timeStamp());
}

std::string ZipStore::toString() {
    return getCanonicalPath().value_or(file);
}

int64_t ZipStore::timeStamp() {
    return Host::fileTimeStamp(file);
}

std::optional<std::string> ZipStore::getName() {
    return FileEntry::lastComponent(file);
}

std::optional<std::string> ZipStore::getCanonicalPath() {
    return HostSystem::canonicalPath(file);
}

std::optional<std::string> ZipStore::getParent() {
    return FileEntry::parentOf(file);
}

bool ZipStore::exists() {
    return HostSystem::fileKind(file) != HostSystem::FileKind::Missing;
}

std::optional<NameList> ZipStore::list() {
    if (!archive) return std::nullopt;
    // The empty prefix matches each name, which leaves the entries without a separator, those at
    // the top level.
    return ZipEntryFile::listDirectory(*this, "");
}

StoreRef ZipStore::lookup(const std::string& path) {
    if (!archive) return nullptr;
    // The entry shares ownership of the store and so keeps it alive. This needs a store already
    // held by a shared_ptr, as make() provides.
    auto entry = std::make_shared<ZipEntryFile>(
        std::static_pointer_cast<ZipStore>(shared_from_this()), path);
    return entry->exists() ? entry : nullptr;
}

StoreRef ZipStore::child(const std::string& name) {
    if (name == ".") return shared_from_this();
    return lookup(name);
}

void ZipStore::close() {
    if (archive) std::fclose(archive);
    // Clearing the pointer makes a second close harmless, including the one in the destructor. The
    // names stay, so indexOf still answers while readRaw throws.
    archive = nullptr;
}

int ZipStore::indexOf(const std::string& name) const {
    auto it = std::lower_bound(names.begin(), names.end(), name);
    return it != names.end() && *it == name ? static_cast<int>(it - names.begin()) : -1;
}

bool ZipStore::hasEntryUnder(const std::string& prefix) const {
    // If some name begins with the prefix, the first name not less than the prefix does, so one
    // comparison decides.
    auto it = std::lower_bound(names.begin(), names.end(), prefix);
    return it != names.end() && it->compare(0, prefix.size(), prefix) == 0;
}

}  // namespace kavo
