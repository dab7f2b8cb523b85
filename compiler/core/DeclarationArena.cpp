// DeclarationArena: chunked arenas of declarations, their links to each other, and collection.
#include "DeclarationArena.h"

#include <algorithm>
#include <new>

#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "RunArena.h"
#include "Scope.h"
#include "SlotObject.h"

#if defined(__SANITIZE_ADDRESS__)
#define KAVO_DECL_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVO_DECL_ARENA_ASAN 1
#endif
#endif

namespace kavo {

// Hands out chunked memory for declarations and frees whole arenas once nothing that stays can
// reach them. An arena is opened, made current through Use, filled, and closed; while it lives,
// the note functions record its classes, tables and links. Those records are all that collect has
// to decide by, so a link left unrecorded could let memory go while still in use. The shared state
// maps arena numbers to arenas, with 0 for the run arena, and keeps the totals.
bool DeclarationArena::keepAll = false;

namespace {

// The same alignment as the run arena, which stands in for a declaration arena outside one.
constexpr std::size_t kAlign = RunArena::kAlignment;
#ifdef KAVO_DECL_ARENA_ASAN
// One block per object: an object given back goes to the sanitizer's allocator, which reports
// any later use of it.
constexpr std::size_t kChunkSize = 0;
#else
constexpr std::size_t kChunkSize = 64 * 1024;
#endif

struct State {
    std::vector<DeclarationArena*> byNumber{nullptr};  // number 0 is the run arena
    std::vector<uint32_t> freeNumbers;                 // of arenas given back, for reuse
    DeclarationArena* current = nullptr;
    const void* lastObject = nullptr;  // the last object allocated in an arena, and its arena
    uint32_t lastNumber = 0;
    std::size_t allocated = 0;
    std::size_t everAllocated = 0;
    std::size_t bytes = 0;
    std::size_t live = 0;
};

State& state() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static State* s = new State();
    return *s;
}

}  // namespace

// Remembering the former arena lets uses nest: an inner Use(nullptr) sends allocations to the run
// arena, and its end brings the outer arena back.
DeclarationArena::Use::Use(DeclarationArena* arena) : saved(state().current) {
    state().current = arena;
}

DeclarationArena::Use::~Use() {
    state().current = saved;
}

DeclarationArena* DeclarationArena::open() {
    State& s = state();
    uint32_t number;
    // Freed numbers are reused, last freed first, before the table grows. That is sound because
    // collect keeps whatever a surviving arena links to, so no survivor still holds a freed
    // number.
    if (!s.freeNumbers.empty()) {
        number = s.freeNumbers.back();
        s.freeNumbers.pop_back();
    } else {
        number = static_cast<uint32_t>(s.byNumber.size());
        s.byNumber.push_back(nullptr);
    }
    auto* arena = new DeclarationArena(number);
    s.byNumber[number] = arena;
    ++s.live;
    return arena;
}

void DeclarationArena::close() {
    closed = true;
}

DeclarationArena* DeclarationArena::current() {
    return state().current;
}

uint32_t DeclarationArena::currentNumber() {
    DeclarationArena* a = state().current;
    return a ? a->number : 0;
}

void* DeclarationArena::take(std::size_t size) {
    State& s = state();
    // Rounds up to a multiple of kAlign, which must be a power of two for the mask to work; if it
    // were 16, 20 would become 32.
    size = (size + kAlign - 1) & ~(kAlign - 1);
    // The unused tail of the old chunk is abandoned. An object larger than kChunkSize gets a chunk
    // of exactly its own size, and a chunk size of 0 gives every object its own block.
    if (blocks.empty() || size > blocks.back().size - used) {
        std::size_t chunk = size > kChunkSize ? size : kChunkSize;
        char* base = static_cast<char*>(::operator new (chunk, std::align_val_t{kAlign}));
        blocks.push_back(Block{base, chunk});
        used = 0;
        s.bytes += chunk;
    }
    void* p = blocks.back().base + used;
    used += size;
    allocated += size;
    s.allocated += size;
    s.everAllocated += size;
    s.lastObject = p;
    s.lastNumber = number;
    return p;
}

void* DeclarationArena::allocate(std::size_t size) {
    DeclarationArena* a = state().current;
    return a ? a->take(size) : RunArena::allocate(size);
}

void* DeclarationArena::allocateIn(uint32_t arena, std::size_t size) {
    State& s = state();
    // A number that is out of range or already given back falls through to the run arena.
    DeclarationArena* a = arena < s.byNumber.size() ? s.byNumber[arena] : nullptr;
    return a ? a->take(size) : RunArena::allocate(size);
}

// Only the latest arena allocation is remembered, so a constructor must ask before it allocates
// anything else; otherwise the answer is 0.
uint32_t DeclarationArena::numberOfNew(const void* p) {
    const State& s = state();
    return s.lastObject == p ? s.lastNumber : 0;
}

void DeclarationArena::noteClass(ClassSymbol* c) {
    // Stores the member scope as it is now; collect later compares it with the class's scope at
    // that time.
    if (DeclarationArena* a = state().current) a->classes.emplace_back(c, c->members);
}

void DeclarationArena::noteTable(ScopeTable* t) {
    State& s = state();
    if (t->arena != 0 && t->arena < s.byNumber.size() && s.byNumber[t->arena])
        s.byNumber[t->arena]->tables.push_back(t);
}

void DeclarationArena::noteLink(uint32_t from, uint32_t to) {
    if (from == to || to == 0) return;
    State& s = state();
    DeclarationArena* target = to < s.byNumber.size() ? s.byNumber[to] : nullptr;
    if (!target) return;
    if (from == 0) {
        // The run arena is never collected, so this pin is never lifted.
        target->pinned = true;
        return;
    }
    DeclarationArena* source = from < s.byNumber.size() ? s.byNumber[from] : nullptr;
    if (!source) return;
    // Links are kept once each, so repeated notes do not lengthen the list that collect walks.
    if (std::find(source->linksTo.begin(), source->linksTo.end(), to) == source->linksTo.end())
        source->linksTo.push_back(to);
}

void DeclarationArena::collect() {
    State& s = state();
    if (keepAll || CompilerContext::instance().options.recordReferences) return;
    // Arenas whose own classes have moved on.
    std::vector<bool> candidate(s.byNumber.size(), false);
    bool any = false;
    for (DeclarationArena* a : s.byNumber) {
        if (!a || !a->closed || a->pinned) continue;
        // One class still holding the scope noted here keeps the whole arena. An arena without
        // noted classes counts as moved on at once.
        bool movedOn = true;
        for (const auto& [c, members] : a->classes)
            if (c->members == members) {
                movedOn = false;
                break;
            }
        candidate[a->number] = movedOn;
        any = any || movedOn;
    }
    if (!any) return;
    // An arena that stays keeps every arena it links to.
    for (bool changed = true; changed;) {
        changed = false;
        for (DeclarationArena* a : s.byNumber) {
            if (!a || candidate[a->number]) continue;
            for (uint32_t to : a->linksTo)
                if (candidate[to]) {
                    candidate[to] = false;
                    changed = true;
                }
        }
    }
    // The slots registered while generating point at symbols of every kind: none may be left
    // pointing into an arena that goes.
    SlotObject::resetAllSlots();
    // The freed address may be handed out again, and numberOfNew would then answer a stale number
    // for it.
    s.lastObject = nullptr;
    // Unlinking reads the tables of arenas that are going, so it must finish for all of them
    // before the first release.
    for (DeclarationArena* a : s.byNumber) {
        if (!a || !candidate[a->number]) continue;
        // A table that continues into a longer-lived one leaves that one's includers.
        for (ScopeTable* t : a->tables) {
            ScopeTable* tail = t->tail;
            // When the tail goes too, its includer list goes with it and needs no repair.
            if (!tail || (tail->arena != 0 && candidate[tail->arena])) continue;
            // Walks the addresses of the links, so removing the first includer needs no special
            // case.
            for (ScopeTable** p = &tail->includers; *p; p = &(*p)->nextIncluder)
                if (*p == t) {
                    *p = t->nextIncluder;
                    break;
                }
        }
    }
    // Starts at 1 because entry 0 stands for the run arena and is always null.
    for (std::size_t n = 1; n < s.byNumber.size(); ++n) {
        if (!candidate[n]) continue;
        DeclarationArena* a = s.byNumber[n];
        a->release();
        s.byNumber[n] = nullptr;
        s.freeNumbers.push_back(static_cast<uint32_t>(n));
        --s.live;
        delete a;
    }
}

void DeclarationArena::release() {
    State& s = state();
    // Runs in reverse order of construction, while the blocks still exist. Only objects from make
    // are listed; memory from allocate is freed without a destructor call.
    for (auto it = destructors.rbegin(); it != destructors.rend(); ++it) it->second(it->first);
    destructors.clear();
    for (const Block& b : blocks) {
        s.bytes -= b.size;
        ::operator delete (b.base, std::align_val_t{kAlign});
    }
    blocks.clear();
    // Takes back this arena's share of the current total; everAllocated is left alone because it
    // only grows.
    s.allocated -= allocated;
}

std::size_t DeclarationArena::bytesAllocated() {
    return state().allocated;
}

std::size_t DeclarationArena::bytesEverAllocated() {
    return state().everAllocated;
}

// Counts whole chunks, so it includes unused tails and is at least bytesAllocated.
std::size_t DeclarationArena::bytesInUse() {
    return state().bytes;
}

std::size_t DeclarationArena::liveArenas() {
    return state().live;
}

}  // namespace kavo
