// Breakpoints on lines of Java source: the opcode 202 written over the line's first bytecode
// (one saved original byte per address, however many breakpoints share it), and the ones the
// kernel sets for itself (the first line of main, an applet's init).
#pragma once
#include <cstdint>
#include <string>

#include "DbkBkPt.h"
#include "W32SrcBkPt.h"

namespace dbk {

class SymTabJava;

class JavaSrcBkPt : public ISrcBkPt {
  public:
    JavaSrcBkPt(W32Proc* proc, DbkSrcBkPtClntOps* client) : ISrcBkPt(proc, client) {}
    ~JavaSrcBkPt() override;
    bool plant() override;
    bool remove() override;

    // Whether the breakpoint is about this source path (base names, any letter case).
    bool isOnFile(const std::string& path) const;
    SymTabJava* table() const;

    int32_t file = 0, line = 0, index = 32000;
    uint32_t key = 0;  // the bytecode address where 202 was written
    int32_t written = 0;
};

// The kernel's own breakpoint on a Java line: it stops whenever it is reached and goes then.
class InternalJavaSrcBkPt {
  public:
    struct CallBacks : DbkSrcBkPtClntOps {
        InternalJavaSrcBkPt* owner = nullptr;
        int32_t hit(uint32_t, DbkThread*) override { return 1; }
        void changed(int32_t, int32_t) override {}
        void reserved2() override {}
        int32_t getFileName(char* buf, int32_t len) override;
        int32_t getLine() override { return int32_t(owner->line); }
    };

    InternalJavaSrcBkPt(W32Proc* proc, const std::string& path, uint32_t line);
    ~InternalJavaSrcBkPt();
    InternalJavaSrcBkPt(const InternalJavaSrcBkPt&) = delete;
    InternalJavaSrcBkPt& operator=(const InternalJavaSrcBkPt&) = delete;

    W32Proc* proc;
    std::string path;
    uint32_t line;
    CallBacks callbacks;
    DbkSrcBkPt* bkpt = nullptr;  // made through IProc::newSrcBkPt
};

}  // namespace dbk
