// ByteArrayStore: paths, whole-content reads and writes, and directory making of memory nodes.
#include "ByteArrayStore.h"

#include <cstring>

#include "HostSystem.h"

namespace kavo {

// Builds a tree of nodes in memory, where a node becomes a file on its first write and a directory
// once it has a child list. The create methods look for an existing child first and call make only
// when there is none. They and write refuse to turn a file into a directory or the reverse. Nodes
// must be held by shared_ptr, because creating a child calls shared_from_this.
std::shared_ptr<ByteArrayStore> ByteArrayStore::make(const std::shared_ptr<ByteArrayStore>& parent,
                                                     const std::string& name) {
    auto node = std::make_shared<ByteArrayStore>(name);
    if (parent) {
        if (!parent->children) parent->makeDirectory();
        parent->children->push_back(node);
        node->parent = parent;
    }
    return node;
}

// Compares name and write count only, so neither the bytes nor the position in the tree matters.
// hashCode uses the same two fields, which keeps equal nodes on equal hashes.
bool ByteArrayStore::equals(IStoreEntry& other) {
    auto* b = dynamic_cast<ByteArrayStore*>(&other);
    return b && b->name == name && b->stamp == stamp;
}

int32_t ByteArrayStore::hashCode() {
    return static_cast<int32_t>(static_cast<uint32_t>(textHash(name)) +
                                (static_cast<uint32_t>(stamp) << 10));
}

std::optional<std::string> ByteArrayStore::getPath() {
    // The link is weak: once the parent is destroyed, lock gives null and the node's path shrinks
    // to its bare name.
    auto p = parent.lock();
    if (!p) return name;
    return *p->getPath() + HostSystem::fileSeparator + name;
}

std::optional<std::string> ByteArrayStore::getCanonicalPath() {
    return "ByteArrayStore[" + *getPath() + "]";
}

std::optional<std::string> ByteArrayStore::getParent() {
    auto p = parent.lock();
    if (!p) return std::nullopt;
    return p->getPath();
}

std::optional<Bytes> ByteArrayStore::readAll() {
    if (!bytes) throw IOFault("not readable: " + *getPath());
    return bytes;
}

int32_t ByteArrayStore::read(std::span<uint8_t> buffer) {
    if (!bytes) throw IOFault("not readable: " + *getPath());
    size_t n = std::min(buffer.size(), bytes->size());
    if (n > 0) std::memcpy(buffer.data(), bytes->data(), n);
    // Returns the full content length, not the count copied: 10 bytes read into a 4-byte buffer
    // copy 4 and return 10.
    return static_cast<int32_t>(bytes->size());
}

void ByteArrayStore::write(std::span<const uint8_t> content) {
    if (children) throw IOFault("not writable: " + *getPath());
    // Empty content still engages the optional, so the node then exists as a readable file of
    // length 0.
    bytes.emplace(content.begin(), content.end());
    stamp++;
}

std::optional<NameList> ByteArrayStore::list() {
    if (!children) throw IOFault("not a directory: " + name);
    NameList names;
    for (const auto& c : *children) names.push_back(c->name);
    return names;
}

std::shared_ptr<ByteArrayStore> ByteArrayStore::findChild(const std::string& childName) const {
    if (!children) return nullptr;
    for (const auto& c : *children) {
        if (c->name == childName) return c;
    }
    return nullptr;
}

StoreRef ByteArrayStore::create(const std::string& childName) {
    if (bytes) throw IOFault("not a directory: " + childName);
    if (auto existing = findChild(childName)) return existing;
    return make(std::static_pointer_cast<ByteArrayStore>(shared_from_this()), childName);
}

StoreRef ByteArrayStore::createDirectory(const std::string& childName) {
    if (bytes) throw IOFault("not a directory: " + childName);
    if (!children) makeDirectory();
    auto node = findChild(childName);
    if (!node) node = make(std::static_pointer_cast<ByteArrayStore>(shared_from_this()), childName);
    if (node->bytes) throw IOFault("not a directory: " + childName);
    // makeDirectory replaces the child list, so calling it on an existing directory would drop its
    // children.
    if (!node->children) node->makeDirectory();
    return node;
}

}  // namespace kavo
