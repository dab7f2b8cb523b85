// ByteArrayStore: an in-memory tree of named nodes, each a file of bytes or a directory.
#pragma once

#include "IStoreEntry.h"

namespace kavo {

// Holds a debugger expression as a source ("<expr>") and receives generated class files
// ("<output>"). Parents own their children; a child keeps only a weak link to its parent.
class ByteArrayStore : public IStoreEntry {
  public:
    // A node with no bytes and no children, appended to the parent's children when one is given.
    static std::shared_ptr<ByteArrayStore> make(const std::shared_ptr<ByteArrayStore>& parent,
                                                const std::string& name);
    explicit ByteArrayStore(const std::string& name) : name(name) {}

    bool equals(IStoreEntry& other) override;
    int32_t hashCode() override;
    std::string toString() override { return *getCanonicalPath(); }
    // The number of writes so far.
    int64_t timeStamp() override { return stamp; }
    std::optional<std::string> getName() override { return name; }
    std::optional<std::string> getPath() override;
    std::optional<std::string> getCanonicalPath() override;
    std::optional<std::string> getParent() override;
    bool exists() const { return bytes || children; }
    bool isDirectory() override { return children.has_value(); }
    // The content; a node without bytes is "not readable".
    std::optional<Bytes> readAll() override;
    int32_t read(std::span<uint8_t> buffer) override;
    void write(std::span<const uint8_t> content) override;
    std::optional<NameList> list() override;
    StoreRef lookup(const std::string& childName) override { return findChild(childName); }
    StoreRef child(const std::string& childName) override { return findChild(childName); }
    StoreRef create(const std::string& childName) override;
    StoreRef createDirectory(const std::string& childName) override;
    void close() override {}

    // The first child of that name, or null.
    std::shared_ptr<ByteArrayStore> findChild(const std::string& childName) const;
    // Gives the node a new, empty child list.
    void makeDirectory() { children.emplace(); }

  private:
    std::optional<Bytes> bytes;
    std::optional<std::vector<std::shared_ptr<ByteArrayStore>>> children;
    std::string name;
    std::weak_ptr<ByteArrayStore> parent;
    int32_t stamp = 0;
};

}  // namespace kavo
