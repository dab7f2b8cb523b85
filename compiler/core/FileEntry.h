// FileEntry: a store entry over a path of the file system; reads are whole, writes go to a new file.
#pragma once

#include "HostSystem.h"
#include "IStoreEntry.h"

namespace kavo {

class FileEntry : public IStoreEntry {
  public:
    // An entry over the path (normalised to the host's separators), with no stream open.
    explicit FileEntry(const std::string& path);
    ~FileEntry() override;
    FileEntry(const FileEntry&) = delete;
    FileEntry& operator=(const FileEntry&) = delete;

    static StoreRef make(const std::string& path) { return std::make_shared<FileEntry>(path); }

    bool equals(IStoreEntry& other) override;
    int32_t hashCode() override;
    std::string toString() override;
    int64_t timeStamp() override;
    std::optional<std::string> getName() override;
    std::optional<std::string> getPath() override { return file; }
    std::optional<std::string> getCanonicalPath() override;
    std::optional<std::string> getParent() override;
    // True when a file made by create is open or the file exists.
    bool exists();
    bool isDirectory() override;
    std::optional<Bytes> readAll() override;
    int32_t read(std::span<uint8_t> buffer) override;
    void write(std::span<const uint8_t> bytes) override;
    std::optional<NameList> list() override;
    StoreRef lookup(const std::string& name) override;
    StoreRef child(const std::string& name) override;
    StoreRef create(const std::string& name) override;
    StoreRef createDirectory(const std::string& name) override;
    void close() override;

    // Path helpers shared by the stores (host separators, no duplicate or trailing separator).
    static std::string normalize(const std::string& path);
    static std::string join(const std::string& parent, const std::string& name);
    static std::string lastComponent(const std::string& path);
    static std::optional<std::string> parentOf(const std::string& path);
    // The path made absolute with the current directory (compared as text by equals).
    static std::string absolutePath(const std::string& path);
    // The hash of a file-backed entry: its absolute path's hash plus the stamp's low 32 bits.
    static int32_t pathStampHash(const std::string& path, int64_t stamp);

  private:
    // Reads the file: `bufferFor` is told its size and answers where the bytes go.
    size_t readInto(const std::function<std::span<uint8_t>(size_t size)>& bufferFor);

    std::string file;
    HostSystem::FileHandle output = HostSystem::kNoFile;
    // The file that create opened in place of this one; renamed over it by a complete write.
    std::string temporary;
};

}  // namespace kavo
