// Java source breakpoints: planting the opcode 202 at the line's first bytecode through the
// process's shared saved bytes, removing it, and the kernel's own line breakpoints.
#include "JavaSrcBkPt.h"

#include <cstring>

#include "DbkClntOps.h"
#include "JavaLineBkPt.h"
#include "JavaProc.h"
#include "SymTabJava.h"
#include "W32Proc.h"

namespace dbk {

namespace {

std::string baseOf(const std::string& p) {
    size_t s = p.find_last_of("\\/");
    return s == std::string::npos ? p : p.substr(s + 1);
}

}  // namespace

JavaSrcBkPt::~JavaSrcBkPt() {
    if (written) remove();
}

SymTabJava* JavaSrcBkPt::table() const {
    return proc->java ? proc->java->symTab : nullptr;
}

bool JavaSrcBkPt::isOnFile(const std::string& path) const {
    if (!client) return false;
    char name[512] = {};
    static_cast<DbkSrcBkPtClntOps*>(client)->getFileName(name, sizeof name);
    name[sizeof name - 1] = 0;
    return equalsNoCase(baseOf(name), baseOf(path));
}

bool JavaSrcBkPt::plant() {
    SymTabJava* t = table();
    auto* c = static_cast<DbkSrcBkPtClntOps*>(client);
    char name[512] = {};
    int32_t l = 0;
    if (c) {
        c->getFileName(name, sizeof name);
        name[sizeof name - 1] = 0;
        l = c->getLine();
    }
    int32_t wasInvalid = invalid;
    if (!name[0] || l <= 0) {
        invalid = 1;
        changed = wasInvalid != invalid;
        return false;
    }
    if (!t) return false;
    if (written) return true;  // planted once: 202 is written once
    JavaLinePlant at = plantJavaLine(t->files, t->events.bytes, name, l);
    if (at.result == JavaLinePlant::NOT_LOADED) return false;  // planted when the class comes
    if (at.result != JavaLinePlant::PLANTED) {
        invalid = 1;
        changed = wasInvalid != invalid;
        return false;
    }
    file = at.file;
    line = l;
    key = at.key;
    srcWord = key;
    written = 1;
    set = 1;
    pending = 0;
    invalid = 0;
    return true;
}

bool JavaSrcBkPt::remove() {
    if (written) {
        // The byte goes back only when the last breakpoint on this bytecode goes.
        if (SymTabJava* t = table()) t->events.bytes.remove(key);
        written = 0;
    }
    set = 0;
    pending = 1;
    return true;
}

int32_t InternalJavaSrcBkPt::CallBacks::getFileName(char* buf, int32_t len) {
    if (!buf || len <= 0) return 0;
    size_t n = owner->path.size() < size_t(len - 1) ? owner->path.size() : size_t(len - 1);
    std::memcpy(buf, owner->path.data(), n);
    buf[n] = 0;
    return int32_t(n);
}

InternalJavaSrcBkPt::InternalJavaSrcBkPt(W32Proc* p, const std::string& file, uint32_t l)
    : proc(p), path(file), line(l) {
    callbacks.owner = this;
    bkpt = proc->newSrcBkPt(&callbacks, 1);
}

InternalJavaSrcBkPt::~InternalJavaSrcBkPt() {
    if (bkpt) proc->delBkPt(bkpt);
}

}  // namespace dbk
