// ZipEntryFile: one entry of a ZipStore (a file or a directory prefix), read whole.
#pragma once

#include "ZipStore.h"

namespace kavo {

class ZipEntryFile : public IStoreEntry {
  public:
    ZipEntryFile(std::shared_ptr<ZipStore> store, const std::string& name);

    bool equals(IStoreEntry& other) override;
    int32_t hashCode() override;
    std::string toString() override;
    // Cached; -1 when the store is closed or the name is no entry.
    int64_t timeStamp() override;
    std::optional<std::string> getName() override;
    std::optional<std::string> getPath() override;
    std::optional<std::string> getCanonicalPath() override;
    std::optional<std::string> getParent() override { return store->getPath(); }
    // True for an entry, or a prefix of some entry's name.
    bool exists();
    bool isDirectory() override;
    std::optional<Bytes> readAll() override;
    int32_t read(std::span<uint8_t> buffer) override;
    void write(std::span<const uint8_t>) override { throw IOFault("can't write zipped file"); }
    std::optional<NameList> list() override;
    StoreRef lookup(const std::string& name) override;
    StoreRef child(const std::string& name) override { return lookup(name); }
    StoreRef create(const std::string&) override { throw IOFault("can't write zipped file"); }
    StoreRef createDirectory(const std::string&) override {
        throw IOFault("can't write zipped file");
    }
    void close() override {}

    // The names under the prefix that hold no further separator, without the prefix, sorted.
    static NameList listDirectory(const ZipStore& store, const std::string& prefix);

  private:
    // The entry's index, found on first need; -1 when the name is no entry.
    int findIndex();

    std::shared_ptr<ZipStore> store;
    int index = -1;
    std::string name;
    std::string dirPrefix;
    int64_t cachedStamp = 0;
};

}  // namespace kavo
