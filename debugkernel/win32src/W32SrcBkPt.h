// Source breakpoints: the common part the IDE sees (ISrcBkPt) and the Win32 one, planted at
// every code address of its line in each module with symbols.
#pragma once
#include <cstdint>
#include <vector>

#include "IBkPt.h"

namespace dbk {

class ISymTab;

class ISrcBkPt : public DbkSrcBkPt, public IBkPt {
  public:
    ISrcBkPt(W32Proc* proc, DbkSrcBkPtClntOps* client) : IBkPt(proc, client) {}

    int32_t getState(int32_t* pendingOut, uint32_t* flagsOut) override;
    void setFlags(uint32_t bits) override { flags |= bits; }
    void enable(int32_t) override {}
    int32_t isSet() override { return set; }
    int32_t isInvalid() override { return invalid; }
    uint32_t getSrcWord() override { return srcWord; }
    DbkBkPt* view() override { return this; }

    // The next file of table whose base name is the base name of file (any letter case),
    // searching down from start - 1 (start -1: from the table's file count); -1 when none.
    static int32_t matchFile(ISymTab* table, const char* file, int32_t start);

    uint32_t srcWord = 0;
};

class W32SrcBkPt : public ISrcBkPt {
  public:
    struct Location {
        int32_t file, line, index;
        uint32_t address;
    };

    W32SrcBkPt(W32Proc* proc, DbkSrcBkPtClntOps* client) : ISrcBkPt(proc, client) {}
    ~W32SrcBkPt() override;
    bool plant() override;
    bool remove() override;
    // Copies up to count code addresses of the locations; answers how many were copied.
    int32_t locations(uint32_t* buf, int32_t count) const;

    int32_t lastFile = 0, lastLine = 0, lastIndex = 0;
    std::vector<Location> locs;
};

}  // namespace dbk
