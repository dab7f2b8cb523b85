// IStoreEntry: the one interface behind sources, class files, directories, archives and memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "IOFault.h"

namespace kavo {

class IStoreEntry;
using StoreRef = std::shared_ptr<IStoreEntry>;
using Bytes = std::vector<uint8_t>;
using NameList = std::vector<std::string>;

// Entries are shared (callers keep them in units, diagnostics and caches); texts are byte
// strings in the host's file-name form. Failures of reading and writing throw IOFault.
class IStoreEntry : public std::enable_shared_from_this<IStoreEntry> {
  public:
    virtual ~IStoreEntry() = default;

    virtual bool equals(IStoreEntry& other) = 0;
    virtual int32_t hashCode() = 0;
    virtual std::string toString() = 0;
    // Local time in 2-second units (see Host); 0 when there is none.
    virtual int64_t timeStamp() = 0;
    // The last component.
    virtual std::optional<std::string> getName() = 0;
    // The path in the form it was made with.
    virtual std::optional<std::string> getPath() = 0;
    virtual std::optional<std::string> getCanonicalPath() = 0;
    virtual std::optional<std::string> getParent() = 0;
    virtual bool isDirectory() = 0;
    // The whole content; none for a placeholder.
    virtual std::optional<Bytes> readAll() = 0;
    // Reads at most buffer.size() bytes into the buffer; answers the entry's whole length.
    virtual int32_t read(std::span<uint8_t> buffer) = 0;
    // Writes the whole content, then closes.
    virtual void write(std::span<const uint8_t> bytes) = 0;
    // Names of a directory's children, or none.
    virtual std::optional<NameList> list() = 0;
    // The existing child, or null.
    virtual StoreRef lookup(const std::string& name) = 0;
    // The child, whether it exists or not (null only where a store has none).
    virtual StoreRef child(const std::string& name) = 0;
    // A child opened for writing, or null.
    virtual StoreRef create(const std::string& name) = 0;
    // The child directory, made when missing.
    virtual StoreRef createDirectory(const std::string& name) = 0;
    // Closes what the entry holds open.
    virtual void close() = 0;

    // The hash of a text as the compiler's hash tables compute it (31 * h + character).
    static int32_t textHash(std::string_view text) {
        uint32_t h = 0;
        for (unsigned char c : text) h = 31 * h + c;
        return static_cast<int32_t>(h);
    }
};

}  // namespace kavo
