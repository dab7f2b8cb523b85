// The register view of a Java thread: no registers, only the synthetic source address of its
// top frame, loaded from the virtual machine's frames while the thread is stopped.
#pragma once
#include "ITContext.h"

namespace dbk {

class JavaThread;

class JavaTContext : public ITContext {
  public:
    explicit JavaTContext(JavaThread* owner);

    DbkRegs* regs() override;
    int32_t faultNo() override { return 0; }
    uint32_t currAddr() override;
    int32_t syncRegs() override { return 0; }
    // Reads the execution block again and walks the frames (once per stop).
    int32_t load() override;
    int32_t store() override { return 0; }
    int32_t getTraceFlag() override { return 0; }
    void setTraceFlag(int32_t) override {}
    void backUpIP() override {}
    void saveRegs(int32_t) override {}
    void unload();

    JavaThread* thread;
    uint32_t lastTopMethod = 0;
};

}  // namespace dbk
