// POSIX body of HostSystem: stat, open, opendir, mkdir, rename, getcwd and the C library's zone.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "HostSystem.h"

namespace kavo::HostSystem {

// Carries out file, time, environment and path operations with POSIX calls, reporting failures as
// empty optionals, false or enum values. Times are converted from Unix seconds to 100-ns units
// since 1601, and local times add the zone's offset as it is now. The descriptor functions belong
// together: a handle from openNewFile or openForWriting goes through writeFully and is released by
// closeFile, with errno left for the caller to read. Canonical paths are resolved whole, or, while
// remembering is on, built from a map of parent directories that the path functions share without
// locking.
const char fileSeparator = '/';
const char pathSeparator = ':';

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochSeconds = 11644473600LL;

// The zone's offset from UTC now, in seconds east.
int64_t currentUtcOffset() {
    // Uses the offset in force at the moment of the call, not the one of the time being converted:
    // a winter file time converted in summer gets the summer offset.
    time_t now = time(nullptr);
    struct tm local;
    // Without zone data the local time is taken to be UTC.
    if (!localtime_r(&now, &local)) return 0;
    return local.tm_gmtoff;
}

int64_t toFileTime(int64_t seconds, int64_t nanoseconds) {
    // Unix second 0 becomes 116444736000000000; nanoseconds below a full 100 are dropped.
    return (seconds + kEpochSeconds) * 10000000LL + nanoseconds / 100;
}

}  // namespace

std::optional<int64_t> fileLastWriteTime(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // Opening a directory read-only succeeds here, so the type has to be checked on the
    // descriptor.
    bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    if (!ok) return std::nullopt;
    return toFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::optional<int64_t> utcToLocalFileTime(int64_t utc) {
    return utc + currentUtcOffset() * 10000000LL;
}

int64_t localNowFileTime() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // The system clock's local time has millisecond resolution on the other host; keep that.
    int64_t ns = ts.tv_nsec / 1000000 * 1000000;
    return toFileTime(ts.tv_sec + currentUtcOffset(), ns);
}

std::optional<std::string> environment(const char* name) {
    const char* v = getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

FileKind fileKind(const std::string& path) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as Missing. Whatever exists and is
    // not a directory, a device for instance, counts as File.
    if (path.empty() || stat(path.c_str(), &st) != 0) return FileKind::Missing;
    return S_ISDIR(st.st_mode) ? FileKind::Directory : FileKind::File;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (struct dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    return names;
}

bool makeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

bool moveFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

void matchLetterCase(const std::string&) {
    // Nothing to do: a rename of a file onto its own name, in whatever letter case, reaches the
    // same file twice, and the system answers it without touching the name.
}

NewFileResult writeNewFile(const std::string& path, std::string_view bytes) {
    // O_EXCL makes the existence test and the creation one step, so a file made by another process
    // in between is reported as Exists and not overwritten.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        // A signal that interrupts the call before any byte is written is no failure; the same
        // piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // A delayed write error may show up only at the close, so its result counts as part of the
    // write.
    if (close(fd) != 0) ok = false;
    if (!ok) {
        // Removes the partial file, which this call made itself; otherwise a second attempt would
        // answer Exists.
        unlink(path.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Created;
}

FileHandle openNewFile(const std::string& path, NewFileResult& result) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        result = errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
        return kNoFile;
    }
    result = NewFileResult::Created;
    return fd;
}

FileHandle openForWriting(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? kNoFile : fd;
}

bool writeFully(FileHandle file, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(file, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // A write of 0 bytes sets no errno, so one is supplied for callers that read it after
            // false.
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool closeFile(FileHandle file) {
    return close(file) == 0;
}

ReadResult readFile(const std::string& path,
                    const std::function<std::span<uint8_t>(size_t size)>& bufferFor, size_t& size) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReadResult::Failed;
    struct stat st;
    ReadResult result = ReadResult::Read;
    if (fstat(fd, &st) != 0) {
        result = ReadResult::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        result = ReadResult::Directory;
    } else if (st.st_size < 0 || st.st_size > INT32_MAX) {
        result = ReadResult::TooLarge;
    } else {
        // Set before bufferFor runs, and to the whole size even when less is read: a 100-byte file
        // with a 10-byte span gives size 100, reads 10 bytes and answers Read. On the other
        // branches size stays untouched.
        size = static_cast<size_t>(st.st_size);
        std::span<uint8_t> into = bufferFor(size);
        size_t want = std::min(size, into.size()), got = 0;
        while (got < want) {
            ssize_t n = read(fd, into.data() + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // End of file before the wanted count means that the file shrank after fstat.
                result = n < 0 ? ReadResult::Failed : ReadResult::Short;
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    // close may change errno, which the caller needs to explain a Failed result.
    int saved = errno;
    close(fd);
    errno = saved;
    return result;
}

bool replaceFile(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

std::string currentDirectory() {
    std::string buf(256, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        // Every getcwd failure leads to a larger buffer, whatever its cause, so this limit is what
        // ends the loop when the directory cannot be found at all.
        if (buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
    // getcwd ends the path with a null inside the larger buffer; cut there.
    buf.resize(buf.find('\0'));
    return buf;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

namespace {

bool rememberDirectories = false;
// Maps a parent directory as spelled in the path to its canonical form. Relative keys are resolved
// against the current directory at first use, so that directory must not change while remembering
// is on.
std::unordered_map<std::string, std::string> canonicalDirectories;

std::optional<std::string> resolvedPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = isAbsolute(path) ? std::filesystem::path(path)
                                               : std::filesystem::path(currentDirectory()) / path;
    // Resolves the part that exists and appends the rest in normalized form, so a file not yet
    // made also gets a path.
    auto c = std::filesystem::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    std::string s = c.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

void rememberCanonicalDirectories(bool on) {
    rememberDirectories = on;
    // Links or folders may change between uses, so the next period starts with nothing remembered.
    if (!on) canonicalDirectories.clear();
}

namespace {

// The canonical form from the parent folder's (remembered) and the last name, unless that name is
// a link or needs resolving itself ("", ".", "..").
std::optional<std::string> componentwise(const std::string& path) {
    // For "a/b/c" the name is "c" and the parent "a/b"; the recursion then goes on to "a" and ends
    // at ".", leaving an entry for each parent. A second file in "a/b" costs one lstat and a
    // lookup.
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st;
    if (name.empty() || name == "." || name == ".." ||
        (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
        return resolvedPath(path);
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    auto known = canonicalDirectories.find(parent);
    if (known == canonicalDirectories.end()) {
        std::optional<std::string> resolved =
            parent == "/" || parent == "." ? resolvedPath(parent) : componentwise(parent);
        if (!resolved) return std::nullopt;
        // The recursion may have added entries and rehashed the map, so the iterator comes from
        // emplace and not from the earlier find. A failed parent is not stored and is tried again
        // next time.
        known = canonicalDirectories.emplace(parent, *resolved).first;
    }
    // The root already ends in a slash; adding another would give "//name".
    return known->second == "/" ? "/" + name : known->second + "/" + name;
}

}  // namespace

std::optional<std::string> canonicalPath(const std::string& path) {
    return rememberDirectories ? componentwise(path) : resolvedPath(path);
}

}  // namespace kavo::HostSystem

#endif
