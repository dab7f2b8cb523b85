// StoreBase: an entry that answers every operation harmlessly; placeholder and write sink.
#pragma once

#include "IStoreEntry.h"

namespace kavo {

// Writing a whole class-file tree into it succeeds and stores nothing; the class-path search
// recognises a compile on demand by an answer of this type.
class StoreBase : public IStoreEntry {
  public:
    bool equals(IStoreEntry& other) override { return &other == this; }
    int32_t hashCode() override { return 0; }
    std::string toString() override;
    int64_t timeStamp() override { return 0; }
    std::optional<std::string> getName() override { return std::nullopt; }
    std::optional<std::string> getPath() override { return std::nullopt; }
    std::optional<std::string> getCanonicalPath() override { return std::nullopt; }
    std::optional<std::string> getParent() override { return std::nullopt; }
    bool isDirectory() override { return true; }
    std::optional<Bytes> readAll() override { return std::nullopt; }
    int32_t read(std::span<uint8_t>) override { return 0; }
    void write(std::span<const uint8_t>) override {}
    std::optional<NameList> list() override { return std::nullopt; }
    StoreRef lookup(const std::string&) override { return shared_from_this(); }
    StoreRef child(const std::string&) override { return shared_from_this(); }
    StoreRef create(const std::string&) override { return shared_from_this(); }
    StoreRef createDirectory(const std::string&) override { return shared_from_this(); }
    void close() override {}
};

}  // namespace kavo
