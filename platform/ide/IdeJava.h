// The IDE's Java pieces: line-breakpoint client objects, the evaluation service answering from
// a table, and the reader of a process's event log.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "DbkBkPt.h"
#include "DbkProc.h"
#include "DbkThread.h"
#include "DbkTypes.h"

namespace ide {

// A breakpoint on a line of a source file: it records each hit and the kernel's change reports.
class IdeLineBkPt : public dbk::DbkSrcBkPtClntOps {
  public:
    IdeLineBkPt(std::string file, int32_t line) : file_(std::move(file)), line_(line) {}
    int32_t hit(uint32_t address, dbk::DbkThread* thread) override;
    void changed(int32_t set, int32_t invalid) override { changes.push_back({set, invalid}); }
    void reserved2() override {}
    int32_t getFileName(char* buf, int32_t len) override;
    int32_t getLine() override { return line_; }

    int32_t stop = 1;  // the answer of hit
    std::vector<uint32_t> hits;
    std::vector<std::pair<int32_t, int32_t>> changes;  // (set, invalid)

  private:
    std::string file_;
    int32_t line_;
};

// The IDE's evaluation service for expressions with operators: the answer of each expression
// comes from the table; an expression it lacks gets "error in expression (column = 1) ...".
class IdeEvalTable {
  public:
    static std::map<std::string, std::string>& table();
    static std::vector<std::string>& asked();
    // The callback the kernel calls: (buffer length, buffer, position, thread, expression).
    static void evaluate(int32_t len, char* buf, const dbk::DbkSrcPos* pos, dbk::DbkThread* thread,
                         const char* expression);
};

// One record of a process's event log.
struct IdeEventRec {
    uint32_t kind = 0;
    uint32_t seq = 0;
    uint32_t thread = 0;
    std::string text;  // the body's text, for the kinds that carry one
};

// Takes every record out of the process's event log, oldest first.
std::vector<IdeEventRec> readEventLog(dbk::DbkProc* proc);
// The texts of the Java output records of one stream (0x8000 or 0x10000), joined.
std::string javaOutput(const std::vector<IdeEventRec>& log, uint32_t kind);

}  // namespace ide
