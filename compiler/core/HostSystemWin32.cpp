// Win32 body of HostSystem: CreateFileA, GetFileTime, FileTimeToLocalFileTime, FindFirstFileA & co.
#ifdef _WIN32

#include <windows.h>

#include "HostSystem.h"

namespace kavo::HostSystem {

const char fileSeparator = '\\';
const char pathSeparator = ';';

namespace {

int64_t fromFileTime(const FILETIME& ft) {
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
    SetLastError(0);
    DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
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
    if (!pattern.empty() && !isSeparator(pattern.back())) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    std::vector<std::string> names;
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
    if (lstrcmpiA(from.c_str(), to.c_str()) != 0) return MoveFileA(from.c_str(), to.c_str());
    // A rename that changes only letter case goes through a temporary name, since some file
    // systems treat the target as the file itself and keep the old case.
    std::string temporary = from + ".~case";
    if (!MoveFileA(from.c_str(), temporary.c_str())) return false;
    if (MoveFileA(temporary.c_str(), to.c_str())) return true;
    MoveFileA(temporary.c_str(), from.c_str());
    return false;
}

NewFileResult writeNewFile(const std::string& path, std::string_view bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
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
        DeleteFileA(path.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Created;
}

std::FILE* openNewFile(const std::string& path, NewFileResult& result) {
    result = writeNewFile(path, {});
    if (result != NewFileResult::Created) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        DeleteFileA(path.c_str());
        result = NewFileResult::Failed;
    }
    return file;
}

bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

std::string currentDirectory() {
    DWORD n = GetCurrentDirectoryA(0, nullptr);
    std::string dir(n, '\0');
    DWORD got = GetCurrentDirectoryA(n, dir.data());
    if (got == 0 || got >= n) return ".";
    dir.resize(got);
    return dir;
}

bool isAbsolute(const std::string& path) {
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) return true;
    return path.size() >= 3 && path[1] == ':' && isSeparator(path[2]);
}

void rememberCanonicalDirectories(bool) {}

std::optional<std::string> canonicalPath(const std::string& path) {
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
    if (full.size() >= 2 && full[1] == ':' && full[0] >= 'a' && full[0] <= 'z') {
        full[0] = static_cast<char>(full[0] - 'a' + 'A');
    }
    while (start < full.size()) {
        size_t end = full.find('\\', start + 1);
        if (end == std::string::npos) end = full.size();
        std::string prefix = full.substr(0, end);
        if (prefix.find_first_of("*?") != std::string::npos) break;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(prefix.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) break;
        FindClose(h);
        std::string found = fd.cFileName;
        if (found.size() == end - start - 1) full.replace(start + 1, found.size(), found);
        start = end;
    }
    return full;
}

}  // namespace kavo::HostSystem

#endif
