// The Java side of a debugged process: the launch record, its memory as the Java readers see
// it, and the switch into Java mode when the virtual machine's module is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DbkResult.h"
#include "JavaMemory.h"

namespace dbk {

class W32Proc;
class SymTab32;
class SymTabJava;

// The debuggee's memory for the Java readers: reads hide the kernel's int3s, writes are raw.
class JavaProcMemory : public JavaMemory {
  public:
    explicit JavaProcMemory(W32Proc* p) : proc_(p) {}
    size_t readRaw(uint32_t address, void* buf, size_t n) override;
    size_t writeRaw(uint32_t address, const void* buf, size_t n) override;

  private:
    W32Proc* proc_;
};

class JavaProc {
  public:
    // Finds the launcher "QESDBKJV.EXE" in the folder of the host executable.
    JavaProc(W32Proc* owner, int32_t launched, int32_t applet);

    W32Proc* owner;
    int32_t mainFlag = 0;
    char launcher[520] = {};
    int32_t launched;
    int32_t noLock = 0;  // set while the IDE's evaluation callback runs
    SymTabJava* symTab = nullptr;
    int32_t applet;
    std::string mainClassName;
    std::string appletClassName;
};

// Looks at a target path before the start: a class or page becomes a launch of the Java launcher
// (path and arguments replaced by new texts the caller frees). Answers OK with *out null for any
// other target; ERR 24 when the class has no main method or its name would read as an option.
DbkResult prepareJavaLaunch(W32Proc* p, const char* path, const char* args, char** newPath,
                            char** newArgs);

// Called for each module load: the virtual machine's module switches the process into Java mode
// (its Java record, the Java symbol table and the Java event handler).
void javaModuleLoaded(W32Proc* p, const char* moduleName, SymTab32* module);

}  // namespace dbk
