// The IDE's breakpoint views and their client callbacks.
#pragma once
#include <cstdint>

namespace dbk {

class DbkThread;

class DbkBkPt {
  public:
    virtual int32_t getState(int32_t* pending, uint32_t* flags) = 0;  // 0
    virtual void setFlags(uint32_t bits) = 0;                         // 1
    virtual void enable(int32_t flag) = 0;                            // 2
    virtual int32_t isSet() = 0;                                      // 3
    virtual int32_t isInvalid() = 0;                                  // 4

  protected:
    ~DbkBkPt() = default;
};

class DbkAddrBkPt : public DbkBkPt {
  public:
    virtual int32_t getRange(uint32_t* address, uint32_t* length) = 0;  // 5

  protected:
    ~DbkAddrBkPt() = default;
};

// A breakpoint on a source line.
class DbkSrcBkPt : public DbkBkPt {
  public:
    virtual uint32_t getSrcWord() = 0;  // 5

  protected:
    ~DbkSrcBkPt() = default;
};

class DbkRKEvBkPt;

// The exception-event breakpoint: what a thread that stopped with XEV was told by its run-time.
class DbkXEvBkPt : public DbkBkPt {
  public:
    // Writes the thread's report (268 bytes: native form code, value, 0, text; Java form code,
    // class) into record; 1 when written, 0 when the thread did not stop with XEV.
    virtual int32_t getReport(DbkThread* thread, void* record) = 0;  // 5

  protected:
    ~DbkXEvBkPt() = default;
};

class DbkBkPtClntOps {
  public:
    virtual int32_t hit(uint32_t address, DbkThread* thread) = 0;  // 0
    virtual void changed(int32_t set, int32_t invalid) = 0;        // 1

  protected:
    ~DbkBkPtClntOps() = default;
};

class DbkAddrBkPtClntOps : public DbkBkPtClntOps {
  protected:
    ~DbkAddrBkPtClntOps() = default;
};

// The memory checker's breakpoint: the common slots only.
class DbkRKEvBkPt : public DbkBkPt {
  protected:
    ~DbkRKEvBkPt() = default;
};

// The IDE's side of a source breakpoint: where it is.
class DbkSrcBkPtClntOps : public DbkBkPtClntOps {
  public:
    virtual void reserved2() = 0;                              // 2
    virtual int32_t getFileName(char* buf, int32_t len) = 0;  // 3: length of the name, 0: none
    virtual int32_t getLine() = 0;                             // 4

  protected:
    ~DbkSrcBkPtClntOps() = default;
};

class DbkXEvBkPtClntOps : public DbkBkPtClntOps {
  protected:
    ~DbkXEvBkPtClntOps() = default;
};

}  // namespace dbk
