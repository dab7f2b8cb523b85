// ZipStore: a read-only store over one zip or jar archive, its directory kept sorted by name.
#pragma once

#include <cstdio>

#include "IStoreEntry.h"

namespace kavo {

// Reads the archive's central directory once, at construction; entries are found by bisection
// and read through ZipEntryFile. A file that is no readable archive leaves the store closed.
class ZipStore : public IStoreEntry {
  public:
    explicit ZipStore(const std::string& path);
    ~ZipStore() override;
    ZipStore(const ZipStore&) = delete;
    ZipStore& operator=(const ZipStore&) = delete;

    static std::shared_ptr<ZipStore> make(const std::string& path) {
        return std::make_shared<ZipStore>(path);
    }

    bool equals(IStoreEntry& other) override;
    int32_t hashCode() override;
    std::string toString() override;
    int64_t timeStamp() override;
    std::optional<std::string> getName() override;
    std::optional<std::string> getPath() override { return file; }
    std::optional<std::string> getCanonicalPath() override;
    std::optional<std::string> getParent() override;
    bool exists();
    // True while the archive is open.
    bool isDirectory() override { return archive != nullptr; }
    std::optional<Bytes> readAll() override { throw IOFault("can't read directory"); }
    int32_t read(std::span<uint8_t>) override { throw IOFault("can't read directory"); }
    void write(std::span<const uint8_t>) override { throw IOFault("can't write directory"); }
    std::optional<NameList> list() override;
    StoreRef lookup(const std::string& path) override;
    StoreRef child(const std::string& name) override;
    StoreRef create(const std::string&) override { throw IOFault("can't write zipped files"); }
    StoreRef createDirectory(const std::string&) override {
        throw IOFault("can't write zipped files");
    }
    void close() override;

    // Index of an entry name (host separators) in the sorted names, or -1.
    int indexOf(const std::string& name) const;
    // True when some entry name begins with the prefix.
    bool hasEntryUnder(const std::string& prefix) const;

    // The directory as read, for ZipEntryFile.
    bool isOpen() const { return archive != nullptr; }
    const std::vector<std::string>& entryNames() const { return names; }
    int32_t entryDosTime(int index) const { return dosTime[index]; }
    // The bytes of an entry as stored in the archive, with its method and uncompressed size.
    struct RawEntry {
        Bytes data;
        int method;
        uint32_t size;
    };
    RawEntry readRaw(int index);

  private:
    // The central directory with the record's entry count in front (two bytes).
    Bytes readCentralDirectory();
    // Parses the entry at the offset into index i; answers the offset of the next entry.
    size_t readDirEntry(const Bytes& directory, size_t offset, size_t i);
    void readAt(uint64_t offset, uint8_t* buffer, size_t length, const char* failure);

    std::string file;
    std::FILE* archive = nullptr;
    uint64_t archiveLength = 0;
    std::vector<std::string> names;
    std::vector<uint32_t> localHeaderOffset;
    std::vector<int32_t> dosTime;
    std::vector<uint32_t> size;
    std::vector<uint32_t> compressedSize;
};

}  // namespace kavo
