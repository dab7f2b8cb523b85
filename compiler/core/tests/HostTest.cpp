// Tests of Host: time stamps against the C library's calendar, rounding, zlib raw inflation.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>

#include "Host.h"
#include "TestDirectory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/time.h>
#endif

using namespace kavo;

namespace {

// Sets a file's last-write time to seconds since 1970 (UTC).
void touch(const std::string& path, int64_t epochSeconds) {
#ifdef _WIN32
    // FILETIME counts 100 ns ticks from 1601, which is 11644473600 s before 1970. For example,
    // 946684800 becomes 12591158400 s, or 125911584000000000 ticks, split into low and high
    // halves.
    int64_t ft = (epochSeconds + 11644473600LL) * 10000000LL;
    FILETIME t{static_cast<DWORD>(ft), static_cast<DWORD>(ft >> 32)};
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
    CloseHandle(h);
#else
    // utimes takes the access time first and the modification time second; both get whole seconds.
    struct timeval tv[2] = {{static_cast<time_t>(epochSeconds), 0},
                            {static_cast<time_t>(epochSeconds), 0}};
    ASSERT_EQ(utimes(path.c_str(), tv), 0);
#endif
}

// The local zone's offset from UTC in 2-second units, as the system reports it.
int64_t localOffsetUnits() {
#ifdef _WIN32
    TIME_ZONE_INFORMATION tz;
    DWORD kind = GetTimeZoneInformation(&tz);
    // Bias is in minutes and is what must be added to local time to get UTC, hence the minus sign
    // below; a minute has 30 units. One hour east of UTC gives -60, so the result is 1800.
    LONG bias = tz.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? tz.DaylightBias : 0);
    return -static_cast<int64_t>(bias) * 30;
#else
    return 0;  // the tests run with TZ=UTC
#endif
}

// Compresses in to a raw deflate stream for the inflation tests; the negative window bits leave
// out the zlib header and trailer.
std::vector<uint8_t> rawDeflate(const std::vector<uint8_t>& in) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case, so the single deflate call with Z_FINISH can complete
    // the stream.
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 16);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

class HostTest : public ::testing::Test {
  protected:
    // localOffsetUnits returns 0 outside Windows, which holds only with this zone; tzset makes the
    // C library read the new value.
    void SetUp() override {
#ifndef _WIN32
        setenv("TZ", "UTC", 1);
        tzset();
#endif
    }
};

}  // namespace

TEST_F(HostTest, FileTimeRoundsUpToTwoSeconds) {
    // 2000-01-01 00:00 UTC in 2-second units since 1601; one unit is 20000000 ticks. One tick more
    // gives k + 1, while one tick less still rounds up to k.
    const int64_t k = 6295579200;
    EXPECT_EQ(Host::fileTimeToTimeStamp(20000000 * k), k);
    EXPECT_EQ(Host::fileTimeToTimeStamp(20000000 * k + 1), k + 1);
    EXPECT_EQ(Host::fileTimeToTimeStamp(20000000 * k - 1), k);
    EXPECT_EQ(Host::fileTimeToTimeStamp(0), 0);
}

// A quarter of an hour is 450 units of 2 seconds. Halves round away from zero: 224 gives 0, 225
// gives 450 and -675 gives -900.
TEST_F(HostTest, TimeStampOffsetRoundsToQuarterHours) {
    struct {
        int64_t in, out;
    } cases[] = {{224, 0}, {225, 450}, {-225, -450}, {-224, 0},    {675, 900},
                 {0, 0},   {449, 450}, {-674, -450}, {-675, -900}, {3600 * 450, 3600 * 450}};
    for (auto c : cases) EXPECT_EQ(Host::timeStampOffset(c.in), c.out) << c.in;
}

TEST_F(HostTest, DosTimesMatchTheCalendar) {
    // The upper half 0x0021 packs year 0 (1980), month 1 and day 1; the time half is midnight.
    EXPECT_EQ(Host::dosTime2timeStamp(0x00210000), 5980003200);
    // Invalid fields: day 0, month 0 and 13, 30 February, 29 February 1981, hour 24,
    // minute 60, second 60.
    const uint32_t invalid[] = {0x00200000, 0x00010000, 0x01A10000, 0x005E0000,
                                0x025D0000, 0x0021C000, 0x00210780, 0x0021001E};
    for (uint32_t v : invalid) EXPECT_EQ(Host::dosTime2timeStamp(int32_t(v)), -1) << std::hex << v;
#ifndef _WIN32
    // Every 37th day from 1980 to 2107 at 23:59:58 against the C library's calendar.
    for (int64_t day = 0; day < 46750; day += 37) {
        // 315532800 is 1980-01-01 in Unix seconds. The added 86398 picks the last even second of
        // the day, which the 2-second DOS field holds exactly as 29.
        time_t t = static_cast<time_t>(315532800 + day * 86400 + 86398);
        struct tm g;
        gmtime_r(&t, &g);
        if (g.tm_year + 1900 > 2107) break;
        // tm_year counts from 1900 and DOS years from 1980, hence the 80; tm_mon starts at 0 and
        // DOS months at 1.
        uint32_t dos =
            static_cast<uint32_t>((g.tm_year - 80) << 25 | (g.tm_mon + 1) << 21 | g.tm_mday << 16 |
                                  g.tm_hour << 11 | g.tm_min << 5 | g.tm_sec / 2);
        EXPECT_EQ(Host::dosTime2timeStamp(int32_t(dos)), (t + 11644473600LL) / 2) << day;
    }
#endif
    // 29 February of a leap year and the last representable moment.
    EXPECT_NE(Host::dosTime2timeStamp(0x005D0000), -1);
    // The top year bit makes this argument negative as an int32_t, yet it is a valid date.
    EXPECT_NE(Host::dosTime2timeStamp(int32_t(0xFF9FBF7D)), -1);
}

TEST_F(HostTest, FileTimeStampIsTheLocalLastWriteTime) {
    test::TestDirectory dir;
    std::string path = dir.write("A.java", "class A {}");
    touch(path, 946684800);
    EXPECT_EQ(Host::fileTimeStamp(path), 6295579200 + localOffsetUnits());
    // An odd second rounds up: 12591158401 / 2 becomes 6295579201.
    touch(path, 946684801);
    EXPECT_EQ(Host::fileTimeStamp(path), 6295579201 + localOffsetUnits());
    // A missing file and a directory both answer -1.
    EXPECT_EQ(Host::fileTimeStamp(dir.file("missing.java")), -1);
    EXPECT_EQ(Host::fileTimeStamp(dir.path), -1);
}

#ifdef _WIN32
TEST_F(HostTest, FileOpenElsewhereHasNoTimeStamp) {
    test::TestDirectory dir;
    std::string path = dir.write("A.java", "class A {}");
    // This handle lets others read, and still the time stamp is refused until it is closed.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Host::fileTimeStamp(path), -1);
    CloseHandle(h);
    EXPECT_NE(Host::fileTimeStamp(path), -1);
}
#endif

TEST_F(HostTest, NowIsTheCurrentLocalTime) {
    // The lower bound rounds down and the upper one adds a unit, which allows for nowTimeStamp
    // rounding an odd second up.
    int64_t before = (static_cast<int64_t>(std::time(nullptr)) + 11644473600LL) / 2;
    int64_t now = Host::nowTimeStamp() - localOffsetUnits();
    int64_t after = (static_cast<int64_t>(std::time(nullptr)) + 11644473600LL) / 2 + 1;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST_F(HostTest, SourcePathComesFromTheEnvironment) {
#ifdef _WIN32
    auto set = [](const char* v) { SetEnvironmentVariableA("SOURCEPATH", v); };
#else
    auto set = [](const char* v) { v ? setenv("SOURCEPATH", v, 1) : unsetenv("SOURCEPATH"); };
#endif
    set("src;lib");
    EXPECT_EQ(Host::getSourcePath(), "src;lib");
    set("");
    EXPECT_EQ(Host::getSourcePath(), "");
    set(nullptr);
    // A null value removes the variable, which must be told apart from a variable that is set.
    EXPECT_EQ(Host::getSourcePath(), std::nullopt);
}

TEST_F(HostTest, InflateFullyOnlyForTheExactRecordedSize) {
    std::vector<uint8_t> text;
    // The literal has 12 characters, so i % 12 never picks its terminating zero.
    for (int i = 0; i < 5000; i++) text.push_back(static_cast<uint8_t>("kavo stores "[i % 12]));
    auto packed = rawDeflate(text);
    std::vector<uint8_t> out(text.size());
    EXPECT_TRUE(Host::inflateFully(out, packed));
    EXPECT_EQ(out, text);

    // One byte too few or too many must both fail, so the recorded size has to match exactly.
    std::vector<uint8_t> shorter(text.size() - 1), longer(text.size() + 1);
    EXPECT_FALSE(Host::inflateFully(shorter, packed));
    EXPECT_FALSE(Host::inflateFully(longer, packed));
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_FALSE(Host::inflateFully(out, cut));
    std::vector<uint8_t> damaged = packed;
    // The first byte holds the deflate block header, so the stream is broken from its start.
    damaged[0] ^= 0xFF;
    EXPECT_FALSE(Host::inflateFully(out, damaged));
    // A zlib stream with its header is no raw deflate data.
    uLongf n = compressBound(text.size());
    std::vector<uint8_t> wrapped(n);
    // compress reads n as the buffer's capacity and stores the packed length in it.
    compress(wrapped.data(), &n, text.data(), text.size());
    wrapped.resize(n);
    EXPECT_FALSE(Host::inflateFully(out, wrapped));
    // The empty stream fills an empty array.
    std::vector<uint8_t> none;
    // Even empty input deflates to a few bytes that mark the stream's end; with no bytes at all
    // that end is missing.
    EXPECT_TRUE(Host::inflateFully(none, rawDeflate({})));
    EXPECT_FALSE(Host::inflateFully(none, {}));
}

// The zlib step alone: room to spare still ends the stream (true, with the count of bytes
// written); too little room or a cut stream is Z_BUF_ERROR under Z_FINISH (false).
TEST_F(HostTest, InflateRawAnswersTheStreamEnd) {
    std::vector<uint8_t> text;
    for (int i = 0; i < 3000; i++) text.push_back(static_cast<uint8_t>(i * 7 % 251));
    auto packed = rawDeflate(text);
    // A start value that differs from the expected count shows that the call sets it.
    size_t produced = 99;
    // The 0xEE filler shows below that the last spare byte was not written.
    std::vector<uint8_t> longer(text.size() + 10, 0xEE);
    EXPECT_TRUE(Host::inflateRaw(longer, packed, produced));
    EXPECT_EQ(produced, text.size());
    EXPECT_TRUE(std::equal(text.begin(), text.end(), longer.begin()));
    EXPECT_EQ(longer.back(), 0xEE);
    std::vector<uint8_t> shorter(text.size() - 1);
    EXPECT_FALSE(Host::inflateRaw(shorter, packed, produced));
    // The count is reported on failure too: here the buffer was filled completely.
    EXPECT_EQ(produced, shorter.size());
    // There is room enough here, but the end of the stream is missing.
    std::vector<uint8_t> cut(packed.begin(), packed.end() - 3);
    EXPECT_FALSE(Host::inflateRaw(longer, cut, produced));
}
