// FileEntry: whole-file reads and writes with a few system calls each, directories through HostSystem.
#include "FileEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Host.h"
#include "HostSystem.h"

namespace kavo {

namespace {

bool isSeparator(char c) {
    return c == HostSystem::fileSeparator || (HostSystem::fileSeparator == '\\' && c == '/');
}

// Java-style text for a failed open: the path and the system's reason.
IOFault openFailure(const std::string& path) {
    return IOFault(path + " (" + std::strerror(errno) + ")");
}

}  // namespace

FileEntry::FileEntry(const std::string& path) : file(normalize(path)) {}

FileEntry::~FileEntry() {
    close();
}

std::string FileEntry::normalize(const std::string& path) {
    const char sep = HostSystem::fileSeparator;
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); i++) {
        char c = isSeparator(path[i]) ? sep : path[i];
        // Keep the leading pair of a network path on hosts that have them.
        bool uncStart = sep == '\\' && i == 1 && out.size() == 1 && out[0] == sep;
        if (c == sep && !out.empty() && out.back() == sep && !uncStart) continue;
        out += c;
    }
    bool driveRoot = sep == '\\' && out.size() == 3 && out[1] == ':';
    if (out.size() > 1 && out.back() == sep && !driveRoot) out.pop_back();
    return out;
}

std::string FileEntry::join(const std::string& parent, const std::string& name) {
    if (parent.empty()) return normalize(name);
    return normalize(parent + HostSystem::fileSeparator + name);
}

std::string FileEntry::lastComponent(const std::string& path) {
    size_t i = path.find_last_of(HostSystem::fileSeparator);
    return i == std::string::npos ? path : path.substr(i + 1);
}

std::optional<std::string> FileEntry::parentOf(const std::string& path) {
    size_t i = path.find_last_of(HostSystem::fileSeparator);
    if (i == std::string::npos || i + 1 == path.size()) return std::nullopt;
    if (i == 0) return path.substr(0, 1);
    bool afterDrive = HostSystem::fileSeparator == '\\' && i == 2 && path[1] == ':';
    return path.substr(0, afterDrive ? 3 : i);
}

std::string FileEntry::absolutePath(const std::string& path) {
    if (HostSystem::isAbsolute(path)) return path;
    return join(HostSystem::currentDirectory(), path);
}

bool FileEntry::equals(IStoreEntry& other) {
    auto* f = dynamic_cast<FileEntry*>(&other);
    return f && absolutePath(f->file) == absolutePath(file) && f->timeStamp() == timeStamp();
}

int32_t FileEntry::pathStampHash(const std::string& path, int64_t stamp) {
    return static_cast<int32_t>(static_cast<uint32_t>(textHash(absolutePath(path))) +
                                static_cast<uint32_t>(stamp));
}

int32_t FileEntry::hashCode() {
    return pathStampHash(file, timeStamp());
}

std::string FileEntry::toString() {
    return getCanonicalPath().value_or(file);
}

int64_t FileEntry::timeStamp() {
    return Host::fileTimeStamp(file);
}

std::optional<std::string> FileEntry::getName() {
    return lastComponent(file);
}

std::optional<std::string> FileEntry::getCanonicalPath() {
    return HostSystem::canonicalPath(file);
}

std::optional<std::string> FileEntry::getParent() {
    return parentOf(file);
}

bool FileEntry::exists() {
    return output != HostSystem::kNoFile ||
           HostSystem::fileKind(file) != HostSystem::FileKind::Missing;
}

bool FileEntry::isDirectory() {
    return output == HostSystem::kNoFile &&
           HostSystem::fileKind(file) == HostSystem::FileKind::Directory;
}

size_t FileEntry::readInto(const std::function<std::span<uint8_t>(size_t size)>& bufferFor) {
    if (output != HostSystem::kNoFile) throw IOFault("read from output stream");
    size_t size = 0;
    switch (HostSystem::readFile(file, bufferFor, size)) {
        case HostSystem::ReadResult::Read:
            return size;
        case HostSystem::ReadResult::Directory:
            throw IOFault(file + " (Is a directory)");
        case HostSystem::ReadResult::Short:
            throw IOFault("incomplete read");
        case HostSystem::ReadResult::TooLarge:
            throw IOFault("read error");
        case HostSystem::ReadResult::Failed:
            break;
    }
    throw openFailure(file);
}

std::optional<Bytes> FileEntry::readAll() {
    Bytes bytes;
    readInto([&](size_t size) {
        bytes.resize(size);
        return std::span<uint8_t>(bytes);
    });
    return bytes;
}

int32_t FileEntry::read(std::span<uint8_t> buffer) {
    return static_cast<int32_t>(readInto([&](size_t) { return buffer; }));
}

void FileEntry::write(std::span<const uint8_t> bytes) {
    if (output == HostSystem::kNoFile) {
        output = HostSystem::openForWriting(file);
        if (output == HostSystem::kNoFile) throw openFailure(file);
    }
    errno = 0;
    bool ok = HostSystem::writeFully(output, bytes);
    int err = errno;
    ok = HostSystem::closeFile(output) && ok;
    if (err == 0) err = errno;
    output = HostSystem::kNoFile;
    // A file made by create was written under a temporary name: only a complete file replaces
    // the old one, and a failed write leaves the old file as it was.
    if (ok && !temporary.empty()) {
        if (HostSystem::replaceFile(temporary, file)) {
            temporary.clear();
        } else {
            ok = false;
            err = errno;
        }
    }
    close();
    if (!ok) throw IOFault(file + " (" + std::strerror(err != 0 ? err : EIO) + ")");
}

std::optional<NameList> FileEntry::list() {
    if (output != HostSystem::kNoFile) throw IOFault("not a directory");
    return HostSystem::listDirectory(file);
}

StoreRef FileEntry::lookup(const std::string& name) {
    std::string path = join(file, name);
    if (HostSystem::fileKind(path) == HostSystem::FileKind::Missing) return nullptr;
    return make(path);
}

StoreRef FileEntry::child(const std::string& name) {
    return make(join(file, name));
}

StoreRef FileEntry::create(const std::string& name) {
    std::string path = join(file, name);
    // An existing file that differs only in letter case takes the case asked for, on hosts
    // whose file systems would otherwise keep the old case through the rename below.
    HostSystem::matchLetterCase(path);
    // The bytes go to a new file of its own in the same folder, renamed over the old file when
    // written in full (see write).
    for (int n = 0; n < 1000; n++) {
        std::string temporary = path + "~" + std::to_string(n);
        HostSystem::NewFileResult made;
        HostSystem::FileHandle out = HostSystem::openNewFile(temporary, made);
        if (made == HostSystem::NewFileResult::Exists) continue;
        if (out == HostSystem::kNoFile) return nullptr;
        auto entry = std::make_shared<FileEntry>(path);
        entry->output = out;
        entry->temporary = temporary;
        return entry;
    }
    return nullptr;
}

StoreRef FileEntry::createDirectory(const std::string& name) {
    std::string path = join(file, name);
    // Made without asking first: one call whether the folder is new or there already.
    HostSystem::makeDirectory(path);
    return make(path);
}

void FileEntry::close() {
    if (output != HostSystem::kNoFile) HostSystem::closeFile(output);
    output = HostSystem::kNoFile;
    // A temporary file that was not renamed into place is removed.
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
}

}  // namespace kavo
