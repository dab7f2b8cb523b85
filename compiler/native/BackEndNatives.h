// BackEndNatives: the boundary of the native code generator: a start hook and 58 entry points,
// one per BE operation, with the same names, arguments and results in the same order.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavo {

// Defines the interface through which BE reaches the code generator in use. A call goes from BE
// through installed() to one virtual function, and the handle it returns comes back as an argument
// of later calls, which is how symbols, types and nodes get linked. The only shared state is one
// process-wide pointer, set by install() and read by installed(). It starts at an
// InternalErrorBackEnd, so a call made before any install still reaches a real object. A new pure
// virtual function here also needs an override there, or that default object no longer compiles.
class Symbol;

// A code generator implements every entry point; BE passes its arguments through unchanged.
// Handles are 32-bit ints; 0 means none. Names and source paths come as bytes with their count.
class BackEndNatives {
  public:
    // Virtual so that an owner may delete a generator through this base type. install() takes no
    // ownership: it only stores the pointer and never deletes the generator it replaces.
    virtual ~BackEndNatives() = default;

    // Called once, right after the trace is opened.
    virtual void startBackEnd() = 0;

    // The value is 64 bits wide but the result is a 32-bit handle, so the handle stands for the
    // constant and cannot carry it.
    virtual int32_t genLong(int64_t value) = 0;                                          // 1
    virtual int32_t genDouble(double value) = 0;                                         // 2
    // The name is a view and need not end in a zero byte, so read it by its count and copy it if
    // it must outlast the call. Symbol is only forward-declared here, which is enough to pass the
    // pointer along.
    virtual int32_t genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot,     // 3
                           int32_t type, int32_t value, Symbol* javaSymbol,
                           std::string_view name, int32_t nameLength) = 0;
    virtual int32_t extraQuery1(int32_t value) = 0;                                      // 4
    virtual void addImportedSymbol(int32_t unitSymbol, int32_t symbol) = 0;              // 5
    // BE rejects a 0 argument before this call and a 0 result after it, so an implementation must
    // not use 0 to say that the type is unknown.
    virtual int32_t typeOf(int32_t handle) = 0;                                          // 6
    virtual int32_t methodSlot(int32_t method) = 0;                                      // 7
    virtual int32_t methodProc(int32_t symbol) = 0;                                      // 8
    // The bytes may contain zeros, so the end of the text comes from the count and not from a
    // terminator.
    virtual int32_t genStringConst(int32_t arrayTable, std::string_view bytes,           // 9
                                   int32_t count) = 0;
    virtual void setSymbol(int32_t type, int32_t symbol) = 0;                            // 10
    // Here 0 is a valid answer, unlike in typeOf: it means that setSymbol has not yet bound a
    // symbol to the type.
    virtual int32_t typeSymbol(int32_t type) = 0;                                        // 11
    // Both bounds are signed 32-bit values, so the widest range that fits is -2147483648 to
    // 2147483647.
    virtual int32_t genOrdType(int32_t kind, int32_t size, int32_t base, int32_t minimum,  // 12
                               int32_t maximum, int32_t code) = 0;
    virtual int32_t genRealType(int32_t size, int32_t precision) = 0;                    // 13
    virtual int32_t genLStringType() = 0;                                                // 14
    virtual int32_t genVoidType() = 0;                                                   // 15
    virtual int32_t genPointerType(int32_t target) = 0;                                  // 16
    virtual int32_t genArrayType(int32_t byteSize, int32_t indexType,                    // 17
                                 int32_t elementType) = 0;
    virtual int32_t genObjectType(int32_t unit, int32_t flags) = 0;                      // 18
    virtual void setAncestor(int32_t type, int32_t ancestor) = 0;                        // 19
    virtual void addField(int32_t type, int32_t symbol) = 0;                             // 20
    virtual int32_t pointerTarget(int32_t arrayType) = 0;                                // 21
    virtual int32_t extraQuery2(int32_t value) = 0;                                      // 22
    virtual int32_t newSlot(int32_t type) = 0;                                           // 23
    virtual int32_t newAdr(int32_t type, int32_t size) = 0;                              // 24
    virtual void addVMT(int32_t type) = 0;                                               // 25
    virtual int32_t VMT(int32_t type) = 0;                                               // 26
    virtual int32_t instanceSize(int32_t type) = 0;                                      // 27
    virtual int32_t extraQuery3(int32_t value) = 0;                                      // 28
    virtual int32_t genProcedureType(int32_t resultType, int32_t zero, int32_t flags) = 0;  // 29
    virtual int32_t addLocalSymbol(int32_t procedureType, int32_t symbol) = 0;           // 30
    virtual int32_t genUnit() = 0;                                                       // 31
    virtual int32_t setUnitSymbol(int32_t unit, int32_t symbol) = 0;                     // 32
    virtual void addUsedUnit(int32_t unit, int32_t unitSymbol) = 0;                      // 33
    virtual void addGlobalSymbol(int32_t unit, int32_t symbol) = 0;                      // 34
    virtual void setMainSymbol(int32_t unit, int32_t symbol) = 0;                        // 35
    virtual int32_t genConstNode(int32_t kind, int32_t flags, int32_t type,              // 36
                                 int32_t value) = 0;
    // The left operand may be 0 only for NK_ARRAY_CONSTRUCTOR; BE stops other kinds with a 0 left
    // operand before they get here. It sets no such rule for the right operand, so an
    // implementation must be ready for 0 there.
    virtual int32_t genOpNode(int32_t kind, int32_t flags, int32_t type, int32_t left,   // 37
                              int32_t right) = 0;
    // The index may be 0 unless the kind is NK_INDEX, while the base is non-zero for every kind.
    virtual int32_t genFldNode(int32_t kind, int32_t flags, int32_t type, int32_t offset,  // 38
                               int32_t base, int32_t index, int32_t scale) = 0;
    virtual int32_t genStmtNode(int32_t kind, int32_t flags, int32_t type, int32_t left,   // 39
                                int32_t right, int32_t line) = 0;
    // The line sits between the two branches, not at the end as in genStmtNode and genLoopNode.
    // All the arguments are int32_t, so a swapped line and elsePart would compile without an
    // error.
    virtual int32_t genIfNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,  // 40
                              int32_t thenPart, int32_t line, int32_t elsePart) = 0;
    virtual int32_t genLoopNode(int32_t kind, int32_t flags, int32_t type,               // 41
                                int32_t condition, int32_t body, int32_t line) = 0;
    virtual int32_t genCForNode(int32_t kind, int32_t flags, int32_t type,               // 42
                                int32_t condition, int32_t body, int32_t update,
                                int32_t line) = 0;
    // Nine int32_t arguments in a row give the compiler nothing to check their order by. The line
    // is the sixth, ahead of labels, alternatives and body.
    virtual int32_t genCaseNode(int32_t kind, int32_t flags, int32_t type,               // 43
                                int32_t selector, int32_t defaultTarget, int32_t line,
                                int32_t labels, int32_t alternatives, int32_t body) = 0;
    virtual int32_t genOnNode(int32_t kind, int32_t flags, int32_t type, int32_t body,   // 44
                              int32_t nextHandler, int32_t line, int32_t exceptionType,
                              int32_t exceptionVariable) = 0;
    // Alternatives and labels are each built one at a time, with the handle of the previous one
    // passed in, and 0 meaning that there is none.
    virtual int32_t genCaseAlt(int32_t previous, int32_t target, int32_t label) = 0;     // 45
    virtual int32_t genCaseLabel(int32_t previous, int32_t low, int32_t high,            // 46
                                 int32_t alternative) = 0;
    virtual void setLabel(int32_t label, int32_t statement) = 0;                         // 47
    virtual void refLabel(int32_t label) = 0;                                            // 48
    virtual int32_t stmtConcat(int32_t list, int32_t statement) = 0;                     // 49
    // Returns nothing, so the node keeps its handle and callers go on using it. stmtConcat
    // differs: it hands back a handle for the list.
    virtual void setLeft(int32_t node, int32_t operand) = 0;                             // 50
    virtual void setRight(int32_t node, int32_t operand) = 0;                            // 51
    virtual void beginCompilation(std::string_view sourcePath, int32_t length,           // 52
                                  int32_t zero, int32_t debug) = 0;
    virtual void beginUnit(int32_t unitSymbol) = 0;                                      // 53
    virtual void genFunction(int32_t procedure, int32_t body, int32_t firstLine,         // 54
                             int32_t lastLine) = 0;
    // Handles are valid only up to this call. BE empties its name registry afterwards, so a
    // generator that numbers the next class from the start again does not pick up old names in the
    // trace.
    virtual void endCompilation(int32_t unitSymbol, int32_t classType,                   // 55
                                int32_t superTable) = 0;
    virtual void makeMain(int32_t procedure) = 0;                                        // 56
    virtual void makeRoot(int32_t symbol) = 0;                                           // 57
    virtual void makeImplemented(int32_t interfaceTable, int32_t firstSlot) = 0;         // 58

    // The code generator BE calls; the internal-error one until another is installed.
    static BackEndNatives& installed();
    // Installs a code generator (null restores the internal-error one); it must outlive its use.
    static void install(BackEndNatives* natives);
};

}  // namespace kavo
