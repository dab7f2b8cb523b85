// The current debug event of an event thread: a Win32 event, queued REDUCE entries or an ADVANCE.
#pragma once
#include <windows.h>

#include <cstdint>

namespace dbk {

class IDbk;
class IProc;
class IThread;
class EvHndlr;

// One queued REDUCE entry.
struct ReduceInstance {
    void* requester;
    EvHndlr* hndlr;
    int32_t value;  // a ReduceValue
    ReduceInstance* next;
};

struct EventRecord {
    IDbk* dbk = nullptr;
    IThread* thread = nullptr;
    IProc* proc = nullptr;
    uint32_t pid = 0;
    uint32_t tid = 0;
    uint32_t kind = 0;  // a DbkEvMask bit
    DEBUG_EVENT win32 = {};
    // REDUCE: first-in-first-out entries and their count.
    ReduceInstance* reduceHead = nullptr;
    ReduceInstance* reduceTail = nullptr;
    int32_t reduceCount = 0;
    // ADVANCE: the handler to advance and its value.
    EvHndlr* advanceHndlr = nullptr;
    int32_t advanceValue = 0;

    void dropReduceEntries();
};

// Counts every Win32 debug event received and every REDUCE, ADVANCE or converted event.
extern volatile LONG gEventCounter;

// Appends a REDUCE entry; the record becomes a REDUCE event with an empty list first.
void postReduce(EventRecord& e, void* requester, EvHndlr* h, int32_t value, IProc* p, IThread* t);
// Makes the record an ADVANCE event for one handler.
void postAdvance(EventRecord& e, EvHndlr* h, int32_t value, IProc* p, IThread* t);

}  // namespace dbk
