// DbkResult packing and the ErrInfo constructors and copy.
#include <gtest/gtest.h>

#include "DbkResult.h"
#include "ErrInfo.h"

using namespace dbk;

namespace {

// The status takes bits 0 and 1, the count the 24 bits from bit 2, and the code the five bits from
// bit 26, which leaves bit 31 free. A code of 0x25 (37) therefore loses its top bit and reads back
// as 5.
TEST(DbkResult, FieldsPackIntoTheirBits) {
    EXPECT_EQ(DbkResult::ok().word(), 0u);
    EXPECT_EQ(DbkResult::error(6, true).word(), 2u | (0xFFFFFFu << 2) | (6u << 26));
    EXPECT_EQ(DbkResult::error(23).word(), 2u | (23u << 26));
    EXPECT_EQ(DbkResult::error(0x25).errCode(), 5u);  // only five bits of code
    EXPECT_EQ(DbkResult::deferred(0x1234).word(), 1u | (0x1234u << 2));
    EXPECT_TRUE(DbkResult::deferred(7).isDeferred());
    EXPECT_TRUE(DbkResult::ok().isOk());
    EXPECT_FALSE(DbkResult::error(3).isOk());
}

// The same object is set three times in a row, so this also shows that each setter clears the
// fields of the one before: code 9 is gone once the count 3 is stored.
TEST(DbkResult, SettersKeepBit31) {
    DbkResult r(0x80000000u);
    EXPECT_EQ(r.setOk().word(), 0x80000000u);
    EXPECT_EQ(r.setError(9, false).word(), 0x80000000u | 2u | (9u << 26));
    EXPECT_EQ(r.setDeferred(3).word(), 0x80000000u | 1u | (3u << 2));
}

// The raw result goes into detail[0], while status and code are derived from it. A nonzero
// evaluation result gives status 2 with code 11. Conditions differ: -1 still counts as success,
// and 2 gives code 13.
TEST(ErrInfo, ConstructorsSetStatusCodeAndType) {
    const uint32_t five[5] = {1, 2, 3, 4, 5};
    const uint32_t four[4] = {6, 7, 8, 9};
    const struct {
        ErrInfo e;
        uint32_t status, code, type, d0;
    } cases[] = {
        {ErrInfo::empty(), 0, 0, 0, 0},
        {ErrInfo::error(19), 2, 19, 0, 0},
        {ErrInfo::osError(1, 5), 2, 1, 1, 5},
        {ErrInfo::evalResult(0, five), 0, 0, 2, 0},
        {ErrInfo::evalResult(3, five), 2, 11, 2, 3},
        {ErrInfo::modifyResult(1, 0, 0), 2, 12, 3, 1},
        {ErrInfo::conditionResult(-1, 0, 0), 0, 0, 4, 0xFFFFFFFF},
        {ErrInfo::conditionResult(2, 0, 0), 2, 13, 4, 2},
        {ErrInfo::inspectResult(0x4000), 0, 0, 5, 0x4000},
        {ErrInfo::memberResult(0, four, 1), 0, 0, 6, 0},
        {ErrInfo::propertyResult(4, four, 1), 2, 11, 7, 4},
        {ErrInfo::propertyChangeResult(1), 2, 11, 8, 1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.e.size, 44u);
        EXPECT_EQ(c.e.status, c.status) << c.e.infoType;
        EXPECT_EQ(c.e.errCode, c.code) << c.e.infoType;
        EXPECT_EQ(c.e.infoType, c.type);
        EXPECT_EQ(c.e.detail[0], c.d0) << c.e.infoType;
    }
    // The five words passed in follow the result, so the last one sits in detail[5]; for a member
    // result that place holds the final argument.
    EXPECT_EQ(ErrInfo::evalResult(0, five).detail[5], 5u);
    EXPECT_EQ(ErrInfo::memberResult(0, four, 1).detail[5], 1u);
}

// The return value tells whether there was anything to hand out, not whether it was an error. The
// destination keeps its own size of 99 throughout.
TEST(ErrInfo, CopyToIdeRecord) {
    ErrInfo to;
    to.size = 99;
    to.ticket = 5;
    EXPECT_EQ(ErrInfo::empty().copyTo(&to), 0);
    EXPECT_EQ(to.status, 0u);
    EXPECT_EQ(to.size, 99u);

    ErrInfo os = ErrInfo::osError(1, 2);
    os.ticket = 9;
    EXPECT_EQ(os.copyTo(&to), 1);
    EXPECT_EQ(to.status, 2u);
    EXPECT_EQ(to.errCode, 1u);
    EXPECT_EQ(to.infoType, 1u);
    EXPECT_EQ(to.detail[0], 2u);
    // The ticket is cleared in the destination; the source's 9 is not carried over.
    EXPECT_EQ(to.ticket, 0u);
    EXPECT_EQ(to.size, 99u);

    const uint32_t five[5] = {1, 2, 3, 4, 5};
    // A successful evaluation has status 0 but is still handed out, because its type and detail
    // words carry the answer.
    EXPECT_EQ(ErrInfo::evalResult(0, five).copyTo(&to), 1);
    EXPECT_EQ(to.status, 0u);
    EXPECT_EQ(to.infoType, 2u);
    EXPECT_EQ(to.detail[3], 3u);
    // A property-change result has no name and is not handed out.
    EXPECT_EQ(ErrInfo::propertyChangeResult(0).copyTo(&to), 0);
}

}  // namespace
