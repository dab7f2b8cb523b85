// The Java record of a process, its memory for the Java readers, the launch of the Java launcher
// and the switch into Java mode.
#include "JavaProc.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "IDbk.h"
#include "JavaEvHndlr.h"
#include "JavaLaunchLine.h"
#include "SymTab32.h"
#include "SymTabJava.h"
#include "W32Proc.h"

namespace dbk {

namespace {

constexpr size_t kChunk = 0x10000;  // the Win32 calls take signed 32-bit lengths

char* ownedCopy(const std::string& s) {
    char* c = static_cast<char*>(std::malloc(s.size() + 1));
    if (c) std::memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

}  // namespace

size_t JavaProcMemory::readRaw(uint32_t address, void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        int32_t want = int32_t(n - done < kChunk ? n - done : kChunk), got = 0;
        proc_->readMem(uint32_t(address + done), want, static_cast<uint8_t*>(buf) + done, &got);
        if (got <= 0) break;
        done += size_t(got);
        if (got < want) break;
    }
    return done;
}

size_t JavaProcMemory::writeRaw(uint32_t address, const void* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        int32_t want = int32_t(n - done < kChunk ? n - done : kChunk), put = 0;
        proc_->writeMem(uint32_t(address + done), want, static_cast<const uint8_t*>(buf) + done,
                        &put);
        if (put <= 0) break;
        done += size_t(put);
        if (put < want) break;
    }
    return done;
}

JavaProc::JavaProc(W32Proc* o, int32_t l, int32_t a) : owner(o), launched(l), applet(a) {
    char host[520] = {};
    DWORD n = GetModuleFileNameA(nullptr, host, sizeof host);
    if (n >= sizeof host) n = sizeof host - 1;
    host[n] = 0;
    char* slash = std::strrchr(host, '\\');
    if (slash) slash[1] = 0;
    else host[0] = 0;
    std::snprintf(launcher, sizeof launcher, "%sQESDBKJV.EXE", host);
    launcher[sizeof launcher - 1] = 0;
}

DbkResult prepareJavaLaunch(W32Proc* p, const char* path, const char* args, char** newPath,
                            char** newArgs) {
    *newPath = *newArgs = nullptr;
    std::string option = p->dbk->opts.launcher ? p->dbk->opts.launcher : "";
    JavaLaunch launch;
    auto fullPath = [](const std::string& in, std::string& out) {
        char buf[260];
        DWORD n = GetFullPathNameA(in.c_str(), sizeof buf, buf, nullptr);
        if (n == 0 || n >= sizeof buf) return false;
        out = buf;
        return true;
    };
    if (!buildJavaLaunchLine(path, args ? args : "", option, fullPath, launch))
        return DbkResult::ok();
    // No main method, or a class name the virtual machine would take for one of its options.
    if (!launch.mainFlag) return DbkResult::error(ERR_NO_MAIN);
    auto* j = new JavaProc(p, 1, launch.applet ? 1 : 0);
    j->mainFlag = 1;
    if (!launch.applet) j->mainClassName = launch.mainClassName;
    delete p->java;
    p->java = j;
    *newPath = ownedCopy(j->launcher);
    *newArgs = ownedCopy(launch.line);
    return DbkResult::ok();
}

void javaModuleLoaded(W32Proc* p, const char* moduleName, SymTab32* module) {
    // Without an image name in the event, the name the module's export directory gives.
    if ((!moduleName || !*moduleName) && module) moduleName = module->moduleName;
    if (!moduleName) return;
    const char* base = moduleName;
    for (const char* s = moduleName; *s; ++s)
        if (*s == '\\' || *s == '/') base = s + 1;
    if (lstrcmpiA(base, "JAVAI.DLL") != 0) return;
    if (!p->java) p->java = new JavaProc(p, 0, 0);
    if (p->java->symTab) return;  // already in Java mode
    auto* t = new SymTabJava(p, p->java);
    p->java->symTab = t;
    p->addSymTab(t);
    addHndlr(p->handlers, new JavaEvHndlr(p, module, t));
}

}  // namespace dbk
