// Win32 body of HostSystem: CreateFileA, GetFileTime, FileTimeToLocalFileTime, FindFirstFileA & co.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "HostSystem.h"

namespace kavo::HostSystem {

// Carries out file, time, environment and path operations with ANSI Win32 calls, and with the C
// runtime where a descriptor is wanted. File times are already 100-ns units since 1601, so they
// are only repacked between FILETIME and int64_t. openNewFile creates through Win32 and hands the
// handle to a descriptor, which writeFully and closeFile then use like one from openForWriting.
// Functions on descriptors report through errno, so values are set by hand where the runtime sets
// none. No state is kept between calls; canonicalPath asks the disk for each component every time.
const char fileSeparator = '\\';
const char pathSeparator = ';';

namespace {

int64_t fromFileTime(const FILETIME& ft) {
    // Joined as unsigned values, so the top bit of the low half does not spread into the high one:
    // high 1 and low 0 give 4294967296.
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) |
                                ft.dwLowDateTime);
}

FILETIME toFileTime(int64_t t) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(t));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(t) >> 32);
    return ft;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

std::optional<int64_t> fileLastWriteTime(const std::string& path) {
    // Share mode 0 makes the open fail while another handle holds the file for reading or writing;
    // the time is then none. A directory also gives none, since opening one takes
    // FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    FILETIME written;
    BOOL ok = GetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    return fromFileTime(written);
}

std::optional<int64_t> utcToLocalFileTime(int64_t utc) {
    FILETIME in = toFileTime(utc), out;
    if (!FileTimeToLocalFileTime(&in, &out)) return std::nullopt;
    return fromFileTime(out);
}

int64_t localNowFileTime() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft)) return 0;
    return fromFileTime(ft);
}

std::optional<std::string> environment(const char* name) {
    // An empty variable and a missing one can both answer 0 below. Clearing the error first keeps
    // an old ERROR_ENVVAR_NOT_FOUND from turning an empty value into a missing one.
    SetLastError(0);
    DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The size query counts the terminating null, the second call does not: "abc" gives n = 4 and
    // then got = 3. If the value has grown in between, got is not below n and the result is empty.
    std::string value(n, '\0');
    DWORD got = GetEnvironmentVariableA(name, value.data(), n);
    value.resize(got < n ? got : 0);
    return value;
}

FileKind fileKind(const std::string& path) {
    if (path.empty()) return FileKind::Missing;
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Directory : FileKind::File;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
    if (fileKind(path) != FileKind::Directory) return std::nullopt;
    std::string pattern = path;
    // "src" becomes "src\*", while "C:\" needs no second separator and becomes "C:\*".
    if (!pattern.empty() && !isSeparator(pattern.back())) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    std::vector<std::string> names;
    // The path is known to be a directory, so a search that finds nothing answers an empty list.
    // The root of an empty drive is such a case, as it has no "." or ".." entries.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

bool makeDirectory(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr);
}

bool moveFile(const std::string& from, const std::string& to) {
    // The comparison ignores letter case, so names that differ in more than case take the plain
    // rename, which fails when the target exists.
    if (lstrcmpiA(from.c_str(), to.c_str()) != 0) return MoveFileA(from.c_str(), to.c_str());
    // A rename that changes only letter case goes through a temporary name, since some file
    // systems treat the target as the file itself and keep the old case.
    std::string temporary = from + ".~case";
    if (!MoveFileA(from.c_str(), temporary.c_str())) return false;
    if (MoveFileA(temporary.c_str(), to.c_str())) return true;
    // The second step failed, so the file gets its old name back instead of staying under the
    // temporary one.
    MoveFileA(temporary.c_str(), from.c_str());
    return false;
}

// Passing the path twice makes moveFile's comparison equal, so the file goes to the temporary name
// and comes back spelled as in the path. For that moment no file has the path's name.
void matchLetterCase(const std::string& path) {
    // Renaming the file onto its own name gives an existing file that differs only in letter
    // case the case asked for (a missing file makes the rename fail, which is fine).
    moveFile(path, path);
}

NewFileResult writeNewFile(const std::string& path, std::string_view bytes) {
    // CREATE_NEW tests and creates in one step, so an existing file is never opened or emptied.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Read at once, because the attribute query below may replace the last error.
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFileResult::Exists;
        // A directory of that name refuses the creation with access denied.
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return NewFileResult::Exists;
        return NewFileResult::Failed;
    }
    bool ok = true;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GB: 2.5 GB
        // takes at least three calls.
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) {
            ok = false;
            break;
        }
        p += written;
        left -= written;
    }
    if (!CloseHandle(h)) ok = false;
    if (!ok) {
        // Must follow the close: the handle was opened without sharing and would block the
        // deletion.
        DeleteFileA(path.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Created;
}

FileHandle openNewFile(const std::string& path, NewFileResult& result) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                     GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        result = taken ? NewFileResult::Exists : NewFileResult::Failed;
        // Win32 calls do not set errno, yet callers of the descriptor functions look there for the
        // reason.
        errno = taken ? EEXIST : EACCES;
        return kNoFile;
    }
    // On success the descriptor owns the handle, and closing the descriptor closes both. Only when
    // this call fails must the handle be closed here, before the deletion.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        DeleteFileA(path.c_str());
        result = NewFileResult::Failed;
        return kNoFile;
    }
    result = NewFileResult::Created;
    return fd;
}

FileHandle openForWriting(const std::string& path) {
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? kNoFile : fd;
}

bool writeFully(FileHandle file, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // _write answers an int, so a piece must stay below 2^31 for its count to come back
        // positive.
        unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
        int n = _write(file, p, chunk);
        if (n < 0) return false;
        if (n == 0) {
            // A write of 0 bytes is no error to the runtime, so errno is supplied here.
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool closeFile(FileHandle file) {
    return _close(file) == 0;
}

ReadResult readFile(const std::string& path,
                    const std::function<std::span<uint8_t>(size_t size)>& bufferFor, size_t& size) {
    // Folders cannot be opened as files here: tell them apart before the open.
    if (fileKind(path) == FileKind::Directory) return ReadResult::Directory;
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) return ReadResult::Failed;
    ReadResult result = ReadResult::Read;
    __int64 length = _filelengthi64(fd);
    if (length < 0) {
        result = ReadResult::Failed;
    } else if (length > INT32_MAX) {
        // The limit is 2147483647 bytes; a file of exactly that length is still read.
        result = ReadResult::TooLarge;
    } else {
        size = static_cast<size_t>(length);
        std::span<uint8_t> into = bufferFor(size);
        // The caller may give a shorter span to get just the first bytes; size still tells the
        // whole length.
        size_t want = size < into.size() ? size : into.size(), got = 0;
        while (got < want) {
            size_t left = want - got;
            int n = _read(fd, into.data() + got, left > (1u << 30) ? (1u << 30) : unsigned(left));
            if (n <= 0) {
                // 0 means the file ended before the length measured above, a negative count means
                // an error.
                result = n < 0 ? ReadResult::Failed : ReadResult::Short;
                break;
            }
            got += static_cast<size_t>(n);
        }
    }
    // Closing may change errno, which belongs to the failed read or length query.
    int saved = errno;
    _close(fd);
    errno = saved;
    return result;
}

bool replaceFile(const std::string& from, const std::string& to) {
    // Without the flag the rename would fail when the target exists.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::string currentDirectory() {
    DWORD n = GetCurrentDirectoryA(0, nullptr);
    std::string dir(n, '\0');
    DWORD got = GetCurrentDirectoryA(n, dir.data());
    // n includes the terminating null and a successful got does not, so got >= n means the
    // directory changed to a longer one between the calls.
    if (got == 0 || got >= n) return ".";
    dir.resize(got);
    return dir;
}

bool isAbsolute(const std::string& path) {
    // "\\server\share" and "C:\x" are absolute. "C:x" and "\x" are not, as they still depend on
    // the current directory or drive.
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return true;
    return path.size() >= 3 && path[1] == ':' && isSeparator(path[2]);
}

void rememberCanonicalDirectories(bool) {}

std::optional<std::string> canonicalPath(const std::string& path) {
    // Works on the text and the current directory alone, so a path to a missing file also gets a
    // full form.
    DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::nullopt;
    std::string full(n, '\0');
    DWORD got = GetFullPathNameA(path.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n) return std::nullopt;
    full.resize(got);
    while (full.size() > 3 && full.back() == '\\') full.pop_back();
    // Give each existing component the letter case it has on disk.
    size_t start = full.find('\\');
    if (start == std::string::npos) return full;
    // The walk below starts after the first backslash and never reaches the drive letter, so it is
    // made uppercase here: "c:\src" becomes "C:\src".
    if (full.size() >= 2 && full[1] == ':' && full[0] >= 'a' && full[0] <= 'z') {
        full[0] = static_cast<char>(full[0] - 'a' + 'A');
    }
    // start is the backslash before a component and end the one after it. For "C:\SRC\Main.k" they
    // begin as 2 and 6: the prefix "C:\SRC" finds "src", which replaces the 3 characters from
    // index 3, and the next round starts at 6.
    while (start < full.size()) {
        size_t end = full.find('\\', start + 1);
        if (end == std::string::npos) end = full.size();
        std::string prefix = full.substr(0, end);
        // FindFirstFileA would take these as wildcards and answer the name of some other entry.
        if (prefix.find_first_of("*?") != std::string::npos) break;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(prefix.c_str(), &fd);
        // From the first component that cannot be found, the rest keeps the spelling it was given.
        if (h == INVALID_HANDLE_VALUE) break;
        FindClose(h);
        std::string found = fd.cFileName;
        // Equal length keeps end valid after the replacement. A short name such as "PROGRA~1"
        // finds the longer "Program Files" (13 characters against 8) and stays as it is.
        if (found.size() == end - start - 1) full.replace(start + 1, found.size(), found);
        start = end;
    }
    return full;
}

}  // namespace kavo::HostSystem

#endif
