// The enumeration name tables, stop-reason and result texts, and the trace-line formatter.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "DbkNames.h"
#include "DbkResult.h"

using namespace dbk;

namespace {

// The name functions share one signature, so a single table can drive all of them.
struct NameCase {
    const char* (*fn)(int32_t);
    int32_t value;
    const char* name;
};

// Most tables are probed at their last valid value and the one after it, such as 6 and 7 for Java
// events. Negative values must reach the fallback too, and Win32 event names start at 1, so 0 also
// gives the fallback.
TEST(Names, TablesGiveTheirNamesAndFallbacks) {
    const NameCase cases[] = {
        {win32EventName, 0, "UNKNOWN_EVENT"},
        {win32EventName, 1, "EXCEPTION_DEBUG_EVENT"},
        {win32EventName, 3, "CREATE_PROCESS_DEBUG_EVENT"},
        {win32EventName, 5, "EXIT_PROCESS_DEBUG_EVENT"},
        {win32EventName, 9, "RIP_EVENT"},
        {win32EventName, 10, "UNKNOWN_EVENT"},
        {win32EventName, -1, "UNKNOWN_EVENT"},
        {javaEventName, 0, "JavaEv_ODS"},
        {javaEventName, 6, "JavaEv_THREAD_DELTA"},
        {javaEventName, 7, "UNKNOWN_EVENT"},
        {javaEventName, 6, "JavaEv_THREAD_DELTA"},  // unchanged after an unknown lookup
        {reduceValueName, 0, "NONE"},
        {reduceValueName, 7, "ALL_RUNNING"},
        {reduceValueName, 10, "ANY_STOPPED"},
        {reduceValueName, 11, "UNKNOWN_REDUCE_VAL"},
        {reduceValueName, -1, "UNKNOWN_REDUCE_VAL"},
        {runDoneValueName, 0, "ALL_RUNNING"},
        {runDoneValueName, 4, "ERROR_COULD_NOT_SET_STMNT_BKPTS"},
        {runDoneValueName, 5, "UNKNOWN_RUN_DONE_VAL"},
        {xxEventKindName, 0, "EventNull"},
        {xxEventKindName, 10, "EventRawExceptionFinish"},
        {xxEventKindName, 11, "UNKNOWN_XX_EVENT_KIND"},
        {suspendSettingName, 3, "EVREPORTED_AND_SUSPENDED"},
        {suspendSettingName, 5, "NOT_SUSPENDED"},
        {suspendSettingName, 6, "UNKNOWN_SUSPEND_SETTING"},
        {threadStateName, 2, "BLOCKED"},
        {threadStateName, 3, "UNKNOWN_THREAD_STATE"},
        {errInfoTypeName, 3, "MODIFY_RESUL"},
        {errInfoTypeName, 6, "INSPECT_MEMBER_RESULT"},
        {errInfoTypeName, 7, "UNKNOWN_ERR_INFO_TY"},
        {errInfoTypeName, -5, "UNKNOWN_ERR_INFO_TY"},
    };
    for (const NameCase& c : cases) EXPECT_STREQ(c.fn(c.value), c.name) << c.value;
}

// Each flag bit adds its word, lowest bit first: 0x1005 is bits 0, 2 and 12. Words end in a space
// except the one for bit 13, and 0x8000 has no word, so it adds nothing.
TEST(Names, StopReasonTextListsSetFlagsInTableOrder) {
    const struct {
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0, ""},
        {0x1005, "TINIT AT_BP FCALL_RETURN "},
        {0x100, "1STCHANCE "},
        {0x2000, "DbkTStop_INTERP_EVENT"},
        {0x8000, ""},
        {0x3FFF,
         "TINIT STEP_DONE AT_BP FAULT NOT_STOPPED RES_FAULT UNKNOWN RK_EVENT 1STCHANCE XEV "
         "DLL_LOAD DLL_UNLOAD FCALL_RETURN DbkTStop_INTERP_EVENT"},
    };
    for (auto& c : cases) EXPECT_STREQ(stopReasonText(c.flags), c.text) << std::hex << c.flags;
}

TEST(Names, ResultTextShowsStatusCountAndCode) {
    // The second argument fills the 24-bit count with ones, which prints as 16777215; without it
    // an error shows count 0.
    EXPECT_STREQ(resultText(DbkResult::error(6, true)), "ERR  ret.count 16777215 ret.errCode 6 ");
    EXPECT_STREQ(resultText(DbkResult::ok()), "OK  ret.count 0 ret.errCode 0 ");
    EXPECT_STREQ(resultText(DbkResult::deferred(42)), "DEFERRED  ret.count 42 ret.errCode 0 ");
    EXPECT_STREQ(resultText(DbkResult::error(23)), "ERR  ret.count 0 ret.errCode 23 ");
}

// Turns a variable argument list into the va_list that auxLineV takes, and passes on its returned
// length.
int aux(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = auxLineV(fmt, ap);
    va_end(ap);
    return n;
}

// The return value is the length kept, 2999 for a 4000-character text, not the length the full
// text would have had. The line is read through auxLineBuffer, which shows the latest call's text,
// so it must be checked before the next call.
TEST(Names, AuxLineFormatsAndCutsAt2999) {
    EXPECT_EQ(aux("%s=%d", "pid", 77), 6);
    EXPECT_STREQ(auxLineBuffer(), "pid=77");
    std::string big(4000, 'x');
    EXPECT_EQ(aux("%s", big.c_str()), 2999);
    EXPECT_EQ(std::string(auxLineBuffer()), big.substr(0, 2999));
}

}  // namespace
