// Tests of the services-file line and of where it goes in an existing file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesEntry.h"

namespace {

using twinst::formatServicesLine;
using twinst::planServicesAppend;

struct LineCase {
    const char* service;
    int port;
    const char* protocol;
    // Null leaves the field out, while an empty string still takes up its columns.
    const char* aliases;
    const char* comment;
    std::string expected;
};

TEST(ServicesLine, ColumnsArePaddedAndNeverCut) {
    // The 20-character name runs straight into 65535 with no blank between, and 123456 overflows
    // its five columns, which shows that nothing is cut. The empty alias after port -1 gives 14
    // blanks more than a null one would.
    const std::vector<LineCase> cases = {
        {"hqv_db", 3050, "tcp", nullptr, nullptr, "hqv_db           3050/tcp    \n"},
        {"hqv_db", 3050, "tcp", nullptr, "Tarnwell server",
         "hqv_db           3050/tcp    # Tarnwell server\n"},
        {"hqv_db", 3050, "tcp", "hqv tw", nullptr, "hqv_db           3050/tcp    hqv tw        \n"},
        {"hqv_db", 3050, "udp", "hqv", "note",
         "hqv_db           3050/udp    hqv           # note\n"},
        {"a_service_name_of_20", 65535, "tcp", nullptr, nullptr,
         "a_service_name_of_2065535/tcp    \n"},
        {"s", 123456, "protocol9", "an_alias_longer_than", "",
         "s               123456/protocol9an_alias_longer_than# \n"},
        {"s", -1, "tcp", "", nullptr, "s                  -1/tcp                  \n"},
        {"s", 7, "tcp", nullptr, nullptr, "s                   7/tcp    \n"},
    };
    for (const auto& c : cases) {
        auto line = formatServicesLine(c.service, c.port, c.protocol, c.aliases, c.comment);
        ASSERT_TRUE(line) << c.service;
        EXPECT_EQ(*line, c.expected) << c.service << " " << c.port;
    }
}

TEST(ServicesLine, LineBreakInAnyFieldIsRefused) {
    // Covers a lone LF, a lone CR, the two together, and a field that is nothing but a break.
    const char* broken[] = {"a\nb", "a\r", "\n", "x\r\ny"};
    for (const char* text : broken) {
        // Each text goes into one field at a time with the others valid, so a refusal can come
        // only from that field.
        EXPECT_FALSE(formatServicesLine(text, 1, "tcp", nullptr, nullptr)) << text;
        EXPECT_FALSE(formatServicesLine("s", 1, text, nullptr, nullptr)) << text;
        EXPECT_FALSE(formatServicesLine("s", 1, "tcp", text, nullptr)) << text;
        EXPECT_FALSE(formatServicesLine("s", 1, "tcp", nullptr, text)) << text;
    }
}

struct PlanCase {
    std::string file;
    std::size_t offset;
    std::string bytes;
};

TEST(ServicesAppend, LineEndsAndCtrlZ) {
    const std::string line = "hqv_db 3050/tcp\n";
    const std::string written = "hqv_db 3050/tcp\r\n";
    // "echo 7/tcp" is 10 characters, so with CR LF the offset is 12, and Ctrl-Z characters after
    // that do not move it. A lone CR is no line end and gets a CR LF after it. In the last case
    // text follows the Ctrl-Z, so the offset is the whole file size, 6.
    const std::vector<PlanCase> cases = {
        {"", 0, "\r\n" + written},
        {"echo 7/tcp\r\n", 12, written},
        {"echo 7/tcp\n", 11, written},
        {"echo 7/tcp", 10, "\r\n" + written},
        {"echo 7/tcp\r", 11, "\r\n" + written},
        {"echo 7/tcp\r\n\x1a", 12, written + "\x1a"},
        {"echo 7/tcp\x1a", 10, "\r\n" + written + "\x1a"},
        {"echo 7/tcp\r\n\x1a\x1a", 12, written + "\x1a\x1a"},
        {"\x1a", 0, "\r\n" + written + "\x1a"},
        {"a\x1a b\r\n", 6, written},
    };
    for (const auto& c : cases) {
        auto plan = planServicesAppend(c.file, line);
        // PrintToString escapes the control characters, which would otherwise garble the failure
        // message.
        EXPECT_EQ(plan.offset, c.offset) << testing::PrintToString(c.file);
        EXPECT_EQ(plan.bytes, c.bytes) << testing::PrintToString(c.file);
    }
}

}  // namespace
