// Host operations: calendar arithmetic, rounding and zlib raw inflation over HostSystem's calls.
#include "Host.h"

#include <zlib.h>

#include "HostSystem.h"

namespace kavo {

namespace {

// Days from 1601-01-01 to the given proleptic Gregorian date.
int64_t daysSince1601(int year, int month, int day) {
    // Shift the year to start in March so leap days fall at the end.
    int y = year - (month <= 2 ? 1 : 0);
    int m = month <= 2 ? month + 9 : month - 3;
    int64_t era = y - 1600;  // 1600-03-01 starts a 400-year cycle
    int64_t days = era * 365 + era / 4 - era / 100 + era / 400 + (153 * m + 2) / 5 + day - 1;
    // 1600-03-01 lies 306 days before 1601-01-01.
    return days - 306;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

int64_t Host::fileTimeToTimeStamp(int64_t fileTime) {
    return (fileTime + 19999999) / 20000000;
}

std::optional<int64_t> Host::dosTimeToFileTime(uint32_t dos) {
    int date = static_cast<int>(dos >> 16), time = static_cast<int>(dos & 0xFFFF);
    int year = 1980 + (date >> 9), month = (date >> 5) & 0xF, day = date & 0x1F;
    int hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    int64_t seconds = daysSince1601(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * 10000000LL;
}

int64_t Host::fileTimeStamp(const std::string& path) {
    auto utc = HostSystem::fileLastWriteTime(path);
    if (!utc) return -1;
    auto local = HostSystem::utcToLocalFileTime(*utc);
    if (!local) return -1;
    return fileTimeToTimeStamp(*local);
}

int64_t Host::dosTime2timeStamp(int32_t dosDateTime) {
    auto ft = dosTimeToFileTime(static_cast<uint32_t>(dosDateTime));
    return ft ? fileTimeToTimeStamp(*ft) : -1;
}

int64_t Host::nowTimeStamp() {
    return fileTimeToTimeStamp(HostSystem::localNowFileTime());
}

int64_t Host::timeStampOffset(int64_t t) {
    // Two's-complement wrap-around as the 64-bit arithmetic of the other host gives it.
    int64_t s =
        static_cast<int64_t>(static_cast<uint64_t>(t) + static_cast<uint64_t>(t >= 0 ? 225 : -225));
    return s - s % 450;
}

std::optional<std::string> Host::getSourcePath() {
    return HostSystem::environment("SOURCEPATH");
}

bool Host::inflateFully(std::span<uint8_t> out, std::span<const uint8_t> in) {
    size_t produced = 0;
    return inflateRaw(out, in, produced) && produced == out.size();
}

bool Host::inflateRaw(std::span<uint8_t> out, std::span<const uint8_t> in, size_t& produced) {
    produced = 0;
    if (in.size() > 0xFFFFFFFFu || out.size() > 0xFFFFFFFFu) return false;
    // zlib refuses null buffers even when they are empty.
    Bytef none = 0;
    z_stream zs{};
    zs.next_in = in.empty() ? &none : const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.empty() ? &none : out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    int rc = inflate(&zs, Z_FINISH);
    produced = zs.total_out;
    bool ended = inflateEnd(&zs) == Z_OK;
    // Under Z_FINISH zlib answers Z_BUF_ERROR, never Z_OK, when output room or input runs out.
    return rc == Z_STREAM_END ? ended : rc == Z_OK;
}

}  // namespace kavo
