// Common implementation of a symbol table: the fields the IDE's view answers from.
#pragma once
#include <cstdint>

#include "DbkSymTab.h"
#include "ListLink.h"

namespace dbk {

class IProc;

class ISymTab : public ListLink, public DbkSymTab {
  public:
    enum Kind : int32_t { WIN32_TABLE = 0, JAVA_TABLE = 2 };
    static constexpr int32_t kJavaIndex = 32000;

    ISymTab(IProc* proc, int32_t kind, const char* moduleName, int32_t index);
    ~ISymTab() override = default;

    int32_t getKind() override { return kind; }
    virtual int32_t guardCode(int32_t on, int32_t onlyWithStmts) = 0;
    int32_t getIndex() override { return index; }
    int32_t getModuleName(char* buf, int32_t len) override;
    int32_t hasSymbols() override { return hasSyms; }
    uint32_t getEntryPoint() override { return entryPoint; }

    char moduleName[256] = {};
    int32_t hasSyms = 0;
    int32_t index;
    uint32_t entryPoint = 0;
    int32_t allGuarded = 0;
    int32_t kind;
    IProc* proc;
};

// Copies text into the IDE's buffer, cut to len - 1 characters and ended with 0; answers the
// number of characters copied.
int32_t copyText(const char* text, char* buf, int32_t len);

}  // namespace dbk
