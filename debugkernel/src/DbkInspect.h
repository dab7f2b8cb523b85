// The IDE's view of an inspector, in slot order.
#pragma once
#include <cstdint>

#include "DbkResult.h"
#include "DbkTypes.h"

namespace dbk {

// Declares a purely abstract table of calls for looking at one inspected value and changing it.
// The value itself, its members, its properties and its methods are reached through separate
// slots, the last three by an index n. Texts are written to buffers that the caller owns and
// passes with their length. Callers depend on the slot order, so existing entries must keep their
// places and their signatures.
class DbkInspect {
  public:
    virtual DbkResultWord resultsAvailable() = 0;                            // 0
    virtual int32_t kind() = 0;                                              // 1
    virtual uint32_t flags() = 0;                                            // 2
    virtual int32_t memberCount() = 0;                                       // 3
    virtual int32_t propertyCount() = 0;                                     // 4
    virtual int32_t methodCount() = 0;                                       // 5
    virtual int32_t titleLine(char* buf, int32_t len) = 0;                   // 6
    virtual int32_t typeName(char* buf, int32_t len) = 0;                    // 7
    virtual uint32_t address() = 0;                                          // 8
    virtual int32_t value(char* buf, int32_t len) = 0;                       // 9
    virtual int32_t originalString(char* buf, int32_t len) = 0;              // 10
    virtual int32_t errStr(char* buf, int32_t len) = 0;                      // 11
    virtual DbkResultWord setIspectRange(int32_t start, int32_t count) = 0;  // 12
    virtual int32_t inspectRangeIndex() = 0;                                 // 13
    virtual DbkSrcPos objectSourcePos() = 0;                                 // 14
    // Name and value go to two separate buffers, each with its own length, so neither limit may be
    // used for the other.
    virtual DbkResultWord getMember(int32_t n, char* name, int32_t nameLen, char* val,
                                    int32_t valLen) = 0;  // 15
    virtual DbkResultWord getProperty(int32_t n, char* name, int32_t nameLen, char* val,
                                      int32_t valLen) = 0;                       // 16
    virtual DbkResultWord getMeth(int32_t n, char* buf, int32_t len) = 0;        // 17
    virtual int32_t inspRc() = 0;                                                // 18
    virtual DbkResultWord refreshInspector() = 0;                                // 19
    virtual int32_t verifyInspector() = 0;                                       // 20
    // Takes no index, unlike the property change below, which needs n to choose its target.
    virtual DbkResultWord changeInspectValue(const char* text) = 0;              // 21
    virtual DbkResultWord changePropertyValue(int32_t n, const char* text) = 0;  // 22
    virtual void setOptions(uint32_t options) = 0;                               // 23
    virtual void destroy(uint32_t flags) = 0;                                    // 24

  protected:
    // Not reachable from outside, so a holder of this interface has to end the object through the
    // destroy slot.
    ~DbkInspect() = default;
};

}  // namespace dbk
