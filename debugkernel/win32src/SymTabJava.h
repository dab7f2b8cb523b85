// The Java symbol table of a process: every class the virtual machine reported, the state of the
// Java events (saved opcode bytes, step count) and the breakpoints the kernel sets for itself.
#pragma once
#include <cstdint>
#include <vector>

#include "DbkTypes.h"
#include "ISymTab.h"
#include "JavaEventCore.h"
#include "JavaProc.h"
#include "JavaStack.h"
#include "JavaSymbols.h"
#include "JavaValues.h"

namespace dbk {

class W32Proc;
class InternalJavaSrcBkPt;

class SymTabJava : public ISymTab, public JavaClassHost {
  public:
    // The IDE's callbacks of the compilation-unit queries (passed in the buffer words).
    using CompUnitNameCallback = int32_t (*)(int32_t file, int32_t file2, int32_t unit,
                                             const char* name);
    using EntryPointCallback = int32_t (*)(uint32_t endLine, uint32_t startLine, int32_t file,
                                           const char* name);
    using LineCallback = int32_t (*)(void* user, uint32_t line);

    SymTabJava(W32Proc* proc, JavaProc* java);
    ~SymTabJava() override;
    SymTabJava(const SymTabJava&) = delete;
    SymTabJava& operator=(const SymTabJava&) = delete;

    int32_t guardCode(int32_t, int32_t) override { return 0; }
    int32_t getFuncEntryPoints(uint32_t*, int32_t) override { return 0; }
    int32_t getFileCnt() override;
    int32_t getFileName(int32_t file, char* buf, int32_t len) override;
    int32_t setFileName(int32_t, const char*) override { return 0; }
    int32_t getCompUnitCnt() override;
    // (first unit counted from 1, CompUnitNameCallback in buf): the number of units reported.
    int32_t getCompUnitNames(int32_t first, char* callback, int32_t) override;
    // (unit, EntryPointCallback in buf): the number of calls.
    int32_t getCompUnitEntryPoints(int32_t unit, uint32_t* callback, int32_t) override;

    // JavaClassHost.
    int32_t wantClassBreakpoints(int32_t classNumber, const std::string& className) override;
    void setInternalBreakpoint(JavaSourceFile* file, uint32_t line) override;
    void plantSourceBreakpoints(const std::string& path) override;

    // The source position of a synthetic address; the lines of file n (IProc::enumLineCodes).
    DbkSrcPos positionOf(uint32_t synthetic) const;
    int32_t enumLines(int32_t file, LineCallback cb, void* user) const;
    // Removes an internal breakpoint (it stopped its thread).
    void removeInternal(InternalJavaSrcBkPt* b);
    bool isInternal(const void* b) const;

    W32Proc* w32;
    JavaProc* java;
    JavaProcMemory mem;
    JavaFiles files;
    JavaValues values;
    JavaEventState events;
    JavaStepCount steps;
    InternalJavaSrcBkPt* currentInternal = nullptr;
    std::vector<InternalJavaSrcBkPt*> internals;
};

}  // namespace dbk
