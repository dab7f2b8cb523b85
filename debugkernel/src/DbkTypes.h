// Enumerations and small records shared by the kernel's classes and the IDE.
#pragma once
#include <cstdint>

namespace dbk {

// Stop reasons of a thread (flags).
enum StopReason : uint32_t {
    TINIT = 0x1,
    STEP_DONE = 0x2,
    AT_BP = 0x4,
    FAULT = 0x8,
    NOT_STOPPED = 0x10,
    RES_FAULT = 0x20,
    UNKNOWN = 0x40,
    RK_EVENT = 0x80,
    FIRST_CHANCE = 0x100,  // named "1STCHANCE"
    XEV = 0x200,
    DLL_LOAD = 0x400,
    DLL_UNLOAD = 0x800,
    FCALL_RETURN = 0x1000,
    DbkTStop_INTERP_EVENT = 0x2000,
};

// Run state of a thread; 3 once the thread ended.
enum ThreadState : int32_t { STOPPED = 0, RUNNABLE = 1, BLOCKED = 2, THREAD_ENDED = 3 };

enum SuspendSetting : int32_t {
    EVENT_REPORTED = 0,
    EVENT_SYMPATHY = 1,
    SUSPENDED = 2,
    EVREPORTED_AND_SUSPENDED = 3,
    EVENTSYMPATHY_AND_SUSPENDED = 4,
    NOT_SUSPENDED = 5,
};

// Values a command handler hands on to other handlers.
enum ReduceValue : int32_t {
    RV_NONE = 0,
    PROTECT_FAULT,
    STEP_OVER_ABH,
    STMT_FOUND,
    INSTR_STEP,
    AT_BKPT,
    PROTECT_ERR,
    RV_ALL_RUNNING,
    THREAD_EXIT,
    THREAD_CREATE,
    RV_ANY_STOPPED,
};

enum RunDoneValue : int32_t {
    ALL_RUNNING = 0,
    ANY_AT1ST_SOURCE,
    ONE_AT1ST_SOURCE,
    ANY_STOPPED,
    ERROR_COULD_NOT_SET_STMNT_BKPTS,
};

// How a debug event is continued.
enum ContinueMode : int32_t { CONTINUE = 0, EXCPT_CONTINUE = 1, NO_CONTINUE = 2, NOT_SET = 3 };

// Event kinds (bits).
enum DbkEvMask : uint32_t { EV_WIN16 = 0x1, EV_WIN32 = 0x2, EV_REDUCE = 0x8, EV_ADVANCE = 0x10 };

enum HndlrKind : int32_t {
    HK_DEFAULT = 0,
    HK_RUN = 1,
    HK_ADDR_BREAK = 2,
    HK_RUN_CMD = 3,
    HK_INSTR_STEP_INTO_CMD = 4,
    HK_INSTR_STEP_OVER_CMD = 5,
    HK_STMT_STEP_CMD = 6,
    HK_TERMINATE = 7,
    HK_STOP = 8,
    HK_FCALL = 9,
    HK_DATA_BREAKPOINT = 10,
    HK_STMT_STEP_JV = 19,
    HK_JAVA_EVENT = 20,
};

enum HndlrState : int32_t { UNINITIALIZED = 0, ACTIVE = 1, CANCELLED = 2, COMPLETED = 3 };

// Process kinds.
enum ProcKind : int32_t { PK_WIN32_GUI = 2, PK_WIN32_CONSOLE = 3 };

// Window messages of the hidden window.
enum DbkMsg : uint32_t {
    DBK_EV_WIN32 = 1814,
    DBK_EV_ADVANCE = 1815,
    DBK_EV_WIN32_PROC_CREATE = 1816,
    DBK_MSG_LAST_QUEUED = 1818,
    DBK_MSG_QUIET = 1824,
};

// Record of the option operations of the kernel and the processes.
struct DbkOption {
    static constexpr uint32_t kTag = 20;
    uint32_t tag;
    uint32_t option;
    uint32_t value;  // value, or text buffer length
    uint32_t word3;  // text buffer pointer (kernel option 2) or pair count (process option 5)
    uint32_t word4;  // pair array pointer (process option 5)
};

// A source position: file number counted from 1, line, symbol-table index.
struct DbkSrcPos {
    int32_t file;
    int32_t line;
    int32_t index;
};

// The 176-byte register block of a thread context.
struct DbkRegs {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp, eip, eflags;
    uint16_t cs, ds, ss, es, fs, gs;
    uint8_t st0[10];
    uint8_t unused[2];
    uint8_t floatSave[112];
};
static_assert(sizeof(DbkRegs) == 176, "DbkRegs is part of the IDE's binary interface");

}  // namespace dbk
