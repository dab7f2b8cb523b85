// The raw operating-system calls behind Host and the file stores: one POSIX and one Win32 body.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavo {

// Thin wrappers over the system calls; no conversions or rounding live here, so that every rule
// above them is shared by both builds. File times are 100-nanosecond units since 1601-01-01.
namespace HostSystem {

// The file-name separator and the class-path separator of the host.
extern const char fileSeparator;
extern const char pathSeparator;

// Last-write time (UTC) of an existing regular file, opened for reading with no sharing.
std::optional<int64_t> fileLastWriteTime(const std::string& path);

// UTC file time to local file time with the zone's current bias, as the system converts it.
std::optional<int64_t> utcToLocalFileTime(int64_t utc);

// The current local time as a file time.
int64_t localNowFileTime();

// An environment variable; none when it is not set (an empty value stays empty).
std::optional<std::string> environment(const char* name);

enum class FileKind { Missing, File, Directory };
FileKind fileKind(const std::string& path);

// Names in a directory without "." and ".."; none when it cannot be listed.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);

// Makes one directory level; false when it could not be made.
bool makeDirectory(const std::string& path);

// Renames a file (also onto its own name in another letter case); false on failure.
bool moveFile(const std::string& from, const std::string& to);

// Gives an existing file the letter case of the path, on hosts whose file systems ignore case
// and keep the case a file was made with; elsewhere the name is the path's already and nothing
// is asked of the system.
void matchLetterCase(const std::string& path);

// Creates a new file holding the bytes, never opening an existing one: Exists when the name is
// taken (by a file, a directory or anything else), Failed on any other error (nothing is left
// behind then).
enum class NewFileResult { Created, Exists, Failed };
NewFileResult writeNewFile(const std::string& path, std::string_view bytes);

// An open file: a C runtime descriptor on every host (errno tells why a call failed).
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// Creates a new, empty file as writeNewFile does and answers it open for writing in binary mode
// (kNoFile unless the result is Created).
FileHandle openNewFile(const std::string& path, NewFileResult& result);
// Opens a file for writing in binary mode, made or emptied; kNoFile on failure.
FileHandle openForWriting(const std::string& path);
// Writes all the bytes (partial writes are continued); false on failure.
bool writeFully(FileHandle file, std::span<const uint8_t> bytes);
// Closes the file; false when the system reports a failure (of a delayed write, say).
bool closeFile(FileHandle file);

// Reads a file with one open, one size query, its reads and the close. `bufferFor` is told the
// file's size and answers where the bytes go (the first bytes only, when shorter); `size` is set
// to the whole size. Directory: the path names a folder; TooLarge: over 2 GB; Failed: errno.
enum class ReadResult { Read, Directory, TooLarge, Failed, Short };
ReadResult readFile(const std::string& path,
                    const std::function<std::span<uint8_t>(size_t size)>& bufferFor, size_t& size);

// Renames a file onto another name, replacing a file of that name; false on failure.
bool replaceFile(const std::string& from, const std::string& to);

// The process's current directory.
std::string currentDirectory();

// True when the path is absolute on this host.
bool isAbsolute(const std::string& path);

// The canonical form of a path (absolute, links and letter case resolved where the file
// exists); none when the system cannot make one.
std::optional<std::string> canonicalPath(const std::string& path);
// While on, canonicalPath remembers the canonical form of each directory it meets, so that the
// path of another file in it costs one query of the file itself (a compile's sources); turning
// it off forgets them. Hosts that resolve every component anyway ignore it.
void rememberCanonicalDirectories(bool on);

}  // namespace HostSystem
}  // namespace kavo
