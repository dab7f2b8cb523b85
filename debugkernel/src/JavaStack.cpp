// A Java thread's record, names, frames and step control word.
#include "JavaStack.h"

#include <cstdio>
#include <cstring>

#include "JavaValues.h"
#include "JavaVmLayout.h"

namespace dbk {

using namespace jvl;

uint32_t javaSyntheticAddress(int32_t fileNumber, uint32_t line) {
    if (fileNumber <= 0 || line == 0) return 0x80000000u;
    return 0x80000000u | ((uint32_t(fileNumber) << 16) & 0x7FFFFFFFu) | (line & 0xFFFFu);
}

void JavaStepCount::up() {
    // The enable word is written only when the count leaves 0, and cleared in down() only when it
    // returns there, so one thread ending its step does not switch off another's.
    if (count++ == 0 && enableWord) mem_.writeU32(enableWord, 1);
}

void JavaStepCount::down() {
    if (count > 0 && --count == 0 && enableWord) mem_.writeU32(enableWord, 0);
}

bool JavaStack::readRecord(uint32_t address) {
    recordAddress = address;
    if (!refresh()) return false;
    readNames();
    return true;
}

bool JavaStack::refresh() {
    if (!mem_.read(recordAddress, record, sizeof record)) return false;
    std::memcpy(&block, record + kThreadBlock, 4);
    return block && mem_.read(block, blockCopy, sizeof blockCopy);
}

uint32_t JavaStack::osThreadId() const {
    uint32_t v;
    std::memcpy(&v, record + kThreadOsId, 4);
    return v;
}

uint32_t JavaStack::blockWord(uint32_t offset) const {
    uint32_t v;
    // Copied bytewise, so the offset needs no alignment, but all four bytes must lie inside
    // blockCopy.
    std::memcpy(&v, blockCopy + offset, 4);
    return v;
}

void JavaStack::readNames() {
    JavaValues values(files_);
    name.clear();
    groupName.clear();
    if (uint32_t chars = blockWord(kBlockName)) values.charArrayText(chars, 0, 0, true, name);
    // The group's second field is its name, a String whose first field is its characters.
    uint32_t group = blockWord(kBlockGroup), storage, str, strStorage, chars;
    // Each object is reached through a handle whose first word points to its storage, hence two
    // reads per step. Any failed or null link leaves groupName empty.
    if (group && mem_.u32(group, storage) && mem_.u32(storage + 4, str) && str &&
        mem_.u32(str, strStorage) && mem_.u32(strStorage, chars) && chars)
        values.charArrayText(chars, 0, 0, true, groupName);
}

bool JavaStack::loadFrames() {
    frames.clear();
    loaded = true;
    uint32_t at = blockWord(kBlockFrame);
    if (!at) return false;
    WalkGuard guard(JavaLimits::kFrames);
    while (guard.visit(at)) {
        JavaFrame f;
        f.address = at;
        // An unreadable frame ends the walk, but the frames gathered before it are kept and the
        // answer is still true.
        if (!mem_.read(at, f.words, kFrameBytes)) break;
        // Frames without a method are left out of the list, yet their caller link is still
        // followed.
        if (f.method()) frames.push_back(f);
        at = f.caller();
    }
    return true;
}

const JavaFrame* JavaStack::frame(int32_t n) const {
    if (n < 1 || size_t(n) > frames.size()) return nullptr;
    return &frames[size_t(n - 1)];
}

uint32_t JavaStack::lineOf(const JavaFrame& f) const {
    JavaMethod* m = methodOf(f);
    return m ? m->lineOf(f.pc()) : 0;
}

uint32_t JavaStack::addressOf(const JavaFrame& f) const {
    JavaMethod* m = methodOf(f);
    if (!m || !m->cls->file) return 0x80000000u;
    return javaSyntheticAddress(m->cls->file->number, m->lineOf(f.pc()));
}

uint32_t JavaStack::currentAddress() const {
    return frames.empty() ? 0x80000000u : addressOf(frames[0]);
}

std::string JavaStack::callHeader(int32_t n) const {
    const JavaFrame* f = frame(n);
    if (!f) return {};
    JavaMethod* m = methodOf(*f);
    uint32_t line = m ? m->lineOf(f->pc()) : 0;
    if (!m || !line) return {};
    char b[1100];
    std::snprintf(b, sizeof b, "%s() : %d, %s, %s", m->name.c_str(), int(line),
                  m->cls->name.c_str(), m->cls->file ? m->cls->file->path.c_str() : "");
    return b;
}

int32_t JavaStack::recursionOf(int32_t n) {
    if (n < 1 || size_t(n) > frames.size()) return -1;
    JavaFrame& f = frames[size_t(n - 1)];
    if (f.recursion < 0) {
        int32_t k = 0;
        // Counting runs from the oldest frame, so when A calls B and B calls A, the outer A gets 0
        // and the top one 1. All activations of the method are numbered in one pass, and later
        // calls reuse the numbers.
        for (size_t i = frames.size(); i-- > 0;)
            if (frames[i].method() == f.method()) frames[i].recursion = k++;
    }
    return f.recursion;
}

const JavaFrame* JavaStack::frameOfMethod(JavaMethod* m, int32_t k) {
    if (!m) return nullptr;
    int32_t seen = 0;
    for (size_t i = frames.size(); i-- > 0;) {
        if (frames[i].method() != m->record) continue;
        // The number k matches recursionOf; zero or less picks the oldest activation. The pointer
        // is good only until the frames are loaded again.
        if (k <= 0 || seen == k) return &frames[i];
        ++seen;
    }
    return nullptr;
}

bool JavaStack::setStepMode(int32_t mode, JavaStepCount& count) {
    refresh();
    uint32_t value = uint32_t(mode != 0);
    // Mode 2 stores the top frame's method address as the control word instead of 1. Without such
    // a method it gives up before anything is written or counted.
    if (mode == 2) {
        uint32_t top = blockWord(kBlockFrame), method = 0;
        if (!top || !mem_.u32(top + kFrameMethod, method) || !method) return false;
        value = method;
    }
    // The write precedes the bookkeeping, so a failure leaves stepMode and the shared count as
    // they were.
    if (!mem_.writeU32(block + kBlockStepControl, value)) return false;
    // Counted per thread: only a change between stepping and not stepping moves the count.
    if (mode != 0 && stepMode == 0) count.up();
    if (mode == 0 && stepMode != 0) count.down();
    stepMode = mode;
    return true;
}

}  // namespace dbk
