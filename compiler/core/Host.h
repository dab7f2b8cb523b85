// Host: the compiler's host operations (time stamps, source path, raw inflation of archive data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kavo {

// Time stamps are 64-bit counts of 2-second units since 1601-01-01 00:00 local time, rounded up;
// -1 means no time could be determined. Depends only on HostSystem and zlib, so that the VM's
// host library can carry the same operations.
class Host {
  public:
    // Last-write time of a file in local time; -1 when it cannot be opened or read.
    static int64_t fileTimeStamp(const std::string& path);
    // DOS date (high 16 bits) and time (low 16 bits), taken as local time; -1 when invalid.
    static int64_t dosTime2timeStamp(int32_t dosDateTime);
    // The current local time.
    static int64_t nowTimeStamp();
    // A difference of time stamps rounded to the nearest 15 minutes, halves away from zero.
    static int64_t timeStampOffset(int64_t difference);
    // The environment variable SOURCEPATH; none when it is not set.
    static std::optional<std::string> getSourcePath();
    // Inflates raw deflate data into the output; true only when the whole stream inflated to
    // exactly the output's length.
    static bool inflateFully(std::span<uint8_t> out, std::span<const uint8_t> in);
    // The zlib step under inflateFully: one inflate call with Z_FINISH (window bits -15); true
    // when the stream ended (or zlib answered Z_OK) and zlib's state was released cleanly, also
    // when the output has room to spare. `produced` receives the number of bytes written.
    static bool inflateRaw(std::span<uint8_t> out, std::span<const uint8_t> in, size_t& produced);

    // A file time (100-ns units since 1601) as a time stamp, rounded up to 2 seconds.
    static int64_t fileTimeToTimeStamp(int64_t fileTime);
    // A DOS date and time as a file time, or none when a field is out of range.
    static std::optional<int64_t> dosTimeToFileTime(uint32_t dosDateTime);
};

}  // namespace kavo
