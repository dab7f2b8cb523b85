// The IDE's view of a symbol table, in slot order.
#pragma once
#include <cstdint>

namespace dbk {

// Pure interface through which the IDE reaches a symbol table by virtual-table slot, so the
// declaration order is the contract: inserting, removing or moving a method shifts the slots
// behind it. Names and entry points go into buffers that the caller supplies together with their
// size.
class DbkSymTab {
  public:
    virtual int32_t getKind() = 0;                                                           // 0
    virtual int32_t getIndex() = 0;                                                          // 1
    virtual uint32_t getEntryPoint() = 0;                                                    // 2
    virtual int32_t getModuleName(char* buf, int32_t len) = 0;                               // 3
    virtual int32_t hasSymbols() = 0;                                                        // 4
    virtual int32_t getFuncEntryPoints(uint32_t* buf, int32_t count) = 0;                    // 5
    virtual int32_t getFileCnt() = 0;                                                        // 6
    virtual int32_t getFileName(int32_t file, char* buf, int32_t len) = 0;                   // 7
    virtual int32_t setFileName(int32_t file, const char* name) = 0;                         // 8
    virtual int32_t getCompUnitCnt() = 0;                                                    // 9
    virtual int32_t getCompUnitNames(int32_t unit, char* buf, int32_t len) = 0;              // 10
    virtual int32_t getCompUnitEntryPoints(int32_t unit, uint32_t* buf, int32_t count) = 0;  // 11

  protected:
    // Protected and non-virtual: the destructor takes no slot, and code holding just this
    // interface cannot delete the object through it.
    ~DbkSymTab() = default;
};

}  // namespace dbk
