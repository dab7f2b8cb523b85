// The request block an evaluator host shares with its evaluator thread: the request, its
// answers, the scratch space handed out for function calls and the call in progress.
#pragma once
#include <cstdint>
#include <vector>

#include "DbkResult.h"

namespace dbk {

// Request kinds, one evaluator slot each.
enum EvalRequestKind : int32_t {
    REQ_EVALUATE = 0,
    REQ_MODIFY = 1,
    REQ_CONDITION = 2,
    REQ_INSPECT = 3,
    REQ_SUBINSPECT = 4,
    REQ_REFRESH = 5,
    REQ_MEMBER = 6,
    REQ_PROPERTY = 7,
    REQ_CHANGE_PROPERTY = 8,
};

struct EvalArgs {
    int32_t run = 1;  // 0 tells the evaluator thread to leave

    // Scratch space: the page's top part, below it the call stub once written.
    uint32_t stub = 0;  // the stub's address in the debuggee, 0 until written
    uint32_t inUse = 0;

    int32_t threadDied = 0;  // the call's thread ended, or the call was cancelled

    // The request.
    int32_t kind = REQ_EVALUATE;
    int32_t busy = 0;
    std::vector<char> text = std::vector<char>(256);
    std::vector<char> result = std::vector<char>(256);
    uint32_t r1 = 0;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    uint32_t subB = 0, subA = 0;  // member inspection: index in the member, the member
    uint32_t e = 0;
    uint32_t r2 = 0, r3 = 0;
    int32_t resultWord = 0;
    void* inspector = nullptr;
    void* parent = nullptr;
    void* waitingInspector = nullptr;
    int32_t pos[3] = {};
    int32_t done = 0;

    // The function call.
    uint32_t callAddress = 0;  // 0 when no call runs
    DbkResult callRegistration;
    int32_t callsBegun = 0;
    int32_t callsRun = 0;
    void* fcall = nullptr;  // the command of the running call

    // Member and property reads.
    int32_t member = 0;
    const char* o1 = nullptr;
    const char* o2 = nullptr;
    const char* o3 = nullptr;
    uint8_t o4 = 0;
};

}  // namespace dbk
