// The packed result word of kernel operations: status, count or ticket, error code.
#pragma once
#include <cstdint>

namespace dbk {

// Error codes carried in a DbkResult and in ErrInfo.
enum DbkErr : uint32_t {
    ERR_OS = 1,              // the operating system refused a start or attach
    ERR_STATE = 3,           // the command cannot run in the present state
    ERR_MEMORY = 4,          // bad length or failed memory access
    ERR_NOT_ACTIVE = 5,      // no live debuggee behind the process
    ERR_EVALUATOR = 6,       // the evaluator could not be created
    ERR_OPEN = 7,            // the program file cannot be opened
    ERR_NOT_PROGRAM = 8,     // the file is no program the kernel can run
    ERR_NO_SUCH = 9,         // no such process; a zero length
    ERR_EVAL = 11,           // evaluation failed
    ERR_MODIFY = 12,         // modification failed
    ERR_CONDITION = 13,      // condition evaluation failed
    ERR_NO_FRAME = 15,       // Java step over without a readable frame
    ERR_STMT_BKPTS = 16,     // statement breakpoints could not be planted
    ERR_ATTACHED = 18,       // restart of an attached process
    ERR_OPTION = 19,         // option record missing, wrong tag or unknown option
    ERR_EVAL_BUSY = 20,      // an evaluation is already running
    ERR_CANCELLED = 21,      // the command was cancelled or its thread ended
    ERR_DOS_PROGRAM = 22,    // an MS-DOS program or an unknown executable header
    ERR_WIN16_PROGRAM = 23,  // a 16-bit Windows program
    ERR_NO_MAIN = 24,        // a class file without "main"
};

enum DbkStatus : uint32_t { ST_OK = 0, ST_DEFERRED = 1, ST_ERR = 2 };

class DbkResult {
  public:
    constexpr DbkResult() = default;
    constexpr explicit DbkResult(uint32_t word) : w_(word) {}
    constexpr operator uint32_t() const { return w_; }

    static DbkResult ok() { return DbkResult().setOk(); }
    static DbkResult error(uint32_t code, bool detail = false) {
        return DbkResult().setError(code, detail);
    }
    static DbkResult deferred(uint32_t ticket) { return DbkResult().setDeferred(ticket); }

    // The setters keep bit 31 as it was.
    DbkResult& setOk() {
        w_ &= 0x80000000u;
        return *this;
    }
    DbkResult& setError(uint32_t code, bool detail) {
        w_ = (w_ & 0x80000000u) | ST_ERR | ((detail ? kAllOnes : 0u) << 2) | ((code & 0x1F) << 26);
        return *this;
    }
    DbkResult& setDeferred(uint32_t ticket) {
        w_ = (w_ & 0x80000000u) | ST_DEFERRED | ((ticket & kAllOnes) << 2);
        return *this;
    }

    uint32_t status() const { return w_ & 3; }
    uint32_t count() const { return (w_ >> 2) & kAllOnes; }
    uint32_t errCode() const { return (w_ >> 26) & 0x1F; }
    bool isOk() const { return status() == ST_OK; }
    bool isDeferred() const { return status() == ST_DEFERRED; }
    bool isErr() const { return status() == ST_ERR; }
    uint32_t word() const { return w_; }

    static constexpr uint32_t kAllOnes = 0xFFFFFF;

  private:
    uint32_t w_ = 0;
};

// What the interface slots return: the result word itself.
using DbkResultWord = uint32_t;

}  // namespace dbk
