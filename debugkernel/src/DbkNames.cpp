// Name tables of the kernel's enumerations and the stop-reason, result and trace-line texts.
#include "DbkNames.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "DbkResult.h"

namespace dbk {

namespace {

// Turns numeric codes and flag words into readable text for traces. Plain enumerations share one
// bounds-checked table lookup that answers a fallback name for unknown values, so the order of
// each table is its numbering. Stop reasons, results and trace lines are instead built in static
// buffers, one for each kind of text.
template <size_t N>
const char* byIndex(const char* const (&table)[N], int32_t v, const char* fallback) {
    // The sign is tested before the cast, so a negative value never becomes an index. With the
    // three thread states, 2 gives BLOCKED, while 3 and -1 give the fallback.
    return v >= 0 && size_t(v) < N ? table[v] : fallback;
}

// Event codes start at 1, so entry 0 only keeps the names at their own index; win32EventName turns
// 0 away before the lookup and never returns this null.
const char* const kWin32Events[] = {
    nullptr,
    "EXCEPTION_DEBUG_EVENT",
    "CREATE_THREAD_DEBUG_EVENT",
    "CREATE_PROCESS_DEBUG_EVENT",
    "EXIT_THREAD_DEBUG_EVENT",
    "EXIT_PROCESS_DEBUG_EVENT",
    "LOAD_DLL_DEBUG_EVENT",
    "UNLOAD_DLL_DEBUG_EVENT",
    "OUTPUT_DEBUG_STRING_EVENT",
    "RIP_EVENT",
};
const char* const kJavaEvents[] = {
    "JavaEv_ODS",       "JavaEv_BKPT",        "JavaEv_XCEPT",        "JavaEv_THREAD_EXIT",
    "JavaEv_PROC_EXIT", "JavaEv_CLASS_DELTA", "JavaEv_THREAD_DELTA",
};
const char* const kReduceValues[] = {
    "NONE",        "PROTECT_FAULT", "STEP_OVER_ABH", "STMT_FOUND",    "INSTR_STEP",  "AT_BKPT",
    "PROTECT_ERR", "ALL_RUNNING",   "THREAD_EXIT",   "THREAD_CREATE", "ANY_STOPPED",
};
const char* const kRunDoneValues[] = {
    "ALL_RUNNING",
    "ANY_AT1ST_SOURCE",
    "ONE_AT1ST_SOURCE",
    "ANY_STOPPED",
    "ERROR_COULD_NOT_SET_STMNT_BKPTS",
};
const char* const kXxEventKinds[] = {
    "EventNull",
    "EventThrow",
    "EventCatch",
    "EventDestructor",
    "EventUnexpected",
    "EventTerminated",
    "EventListLast",
    "EventListMore",
    "EventListEmpty",
    "EventRawExceptionStart",
    "EventRawExceptionFinish",
};
const char* const kSuspendSettings[] = {
    "EVENT_REPORTED",
    "EVENT_SYMPATHY",
    "SUSPENDED",
    "EVREPORTED_AND_SUSPENDED",
    "EVENTSYMPATHY_AND_SUSPENDED",
    "NOT_SUSPENDED",
};
const char* const kThreadStates[] = {"STOPPED", "RUNNABLE", "BLOCKED"};
const char* const kErrInfoTypes[] = {
    "NONE",
    "OS_ERR",
    "EVAL_RESULT",
    "MODIFY_RESUL",
    "EVAL_CONDITION_RESULT",
    "INSPECT_RESULT",
    "INSPECT_MEMBER_RESULT",
};

struct FlagName {
    uint32_t flag;
    const char* name;
};
// The trailing blanks separate names when several flags are set. The last entry has none because
// nothing can follow it; an entry added after it would need one there.
const FlagName kStopReasons[] = {
    {0x1, "TINIT "},           {0x2, "STEP_DONE "},
    {0x4, "AT_BP "},           {0x8, "FAULT "},
    {0x10, "NOT_STOPPED "},    {0x20, "RES_FAULT "},
    {0x40, "UNKNOWN "},        {0x80, "RK_EVENT "},
    {0x100, "1STCHANCE "},     {0x200, "XEV "},
    {0x400, "DLL_LOAD "},      {0x800, "DLL_UNLOAD "},
    {0x1000, "FCALL_RETURN "}, {0x2000, "DbkTStop_INTERP_EVENT"},
};

// Each call overwrites the previous text of its kind, so a caller that needs two results at once
// must copy the first. Nothing here guards the buffers between threads.
char gStopText[512];
char gResultText[256];
char gAuxLine[3000];

}  // namespace

const char* win32EventName(int32_t code) {
    return code >= 1 ? byIndex(kWin32Events, code, "UNKNOWN_EVENT") : "UNKNOWN_EVENT";
}
const char* javaEventName(int32_t kind) {
    return byIndex(kJavaEvents, kind, "UNKNOWN_EVENT");
}
const char* reduceValueName(int32_t v) {
    return byIndex(kReduceValues, v, "UNKNOWN_REDUCE_VAL");
}
const char* runDoneValueName(int32_t v) {
    return byIndex(kRunDoneValues, v, "UNKNOWN_RUN_DONE_VAL");
}
const char* xxEventKindName(int32_t v) {
    return byIndex(kXxEventKinds, v, "UNKNOWN_XX_EVENT_KIND");
}
const char* suspendSettingName(int32_t v) {
    return byIndex(kSuspendSettings, v, "UNKNOWN_SUSPEND_SETTING");
}
const char* threadStateName(int32_t v) {
    return byIndex(kThreadStates, v, "UNKNOWN_THREAD_STATE");
}
const char* errInfoTypeName(int32_t v) {
    return byIndex(kErrInfoTypes, v, "UNKNOWN_ERR_INFO_TY");
}

const char* stopReasonText(uint32_t flags) {
    gStopText[0] = 0;
    size_t len = 0;
    for (const FlagName& r : kStopReasons) {
        size_t n = std::strlen(r.name);
        // A name is added only if it fits with its terminator, and is otherwise left out whole.
        // Flags 0x6 give "STEP_DONE AT_BP ", 16 characters; all fourteen names together take 135
        // of the 512 bytes.
        if ((flags & r.flag) == r.flag && len + n + 1 < sizeof gStopText) {
            std::memcpy(gStopText + len, r.name, n + 1);
            len += n;
        }
    }
    return gStopText;
}

const char* resultText(uint32_t result) {
    DbkResult r(result);
    const char* status = r.isOk() ? "OK" : r.isDeferred() ? "DEFERRED" : "ERR";
    std::snprintf(gResultText, sizeof gResultText, "%s  ret.count %d ret.errCode %d ", status,
                  int(r.count()), int(r.errCode()));
    return gResultText;
}

int auxLineV(const char* format, va_list args) {
    int n = std::vsnprintf(gAuxLine, sizeof gAuxLine, format ? format : "", args);
    if (n < 0) {  // a run-time library that reports truncation as failure
        // Such a library may leave a full buffer without a terminator, which the strlen below
        // relies on.
        gAuxLine[sizeof gAuxLine - 1] = 0;
        return int(std::strlen(gAuxLine));
    }
    // vsnprintf answers the length the full text would have had, so it is cut to what the buffer
    // holds: 3500 becomes 2999.
    return n < int(sizeof gAuxLine) ? n : int(sizeof gAuxLine) - 1;
}

const char* auxLineBuffer() {
    return gAuxLine;
}

}  // namespace dbk
