// BE: the one facade between the native path and the native code generator: 58 operations in
// the generator's entry-point order, their argument checks, the -printtree trace, the symbol-name
// registry, the trace file and the VMT file check's events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavo {

class Symbol;

// Each operation checks its arguments, calls the installed entry point (BackEndNatives) with them
// unchanged and, with -printtree, writes one trace line showing the call and its result. The
// entry point runs first, so a call that fails leaves no line. The queries (typeOf, methodSlot,
// methodProc, typeSymbol, pointerTarget and the three extra queries) are never traced.
class BE {
  public:
    static int32_t genLong(int64_t value);
    static int32_t genDouble(double value);
    // The result's name is registered for the trace.
    static int32_t genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot, int32_t type,
                          int32_t value, Symbol* javaSymbol, std::string_view name,
                          int32_t nameLength);
    static int32_t extraQuery1(int32_t value);
    static void addImportedSymbol(int32_t unitSymbol, int32_t symbol);
    // Argument and result must be non-zero.
    static int32_t typeOf(int32_t handle);
    // Argument must be non-zero.
    static int32_t methodSlot(int32_t method);
    static int32_t methodProc(int32_t symbol);
    static int32_t genStringConst(int32_t arrayTable, std::string_view bytes, int32_t count);
    // Then, with -checkvmt, the type's VMT file is named after the symbol.
    static void setSymbol(int32_t type, int32_t symbol);
    // Argument must be non-zero; 0 while the type is unbound.
    static int32_t typeSymbol(int32_t type);
    static int32_t genOrdType(int32_t kind, int32_t size, int32_t base, int32_t minimum,
                              int32_t maximum, int32_t code);
    static int32_t genRealType(int32_t size, int32_t precision);
    static int32_t genLStringType();
    static int32_t genVoidType();
    static int32_t genPointerType(int32_t target);
    static int32_t genArrayType(int32_t byteSize, int32_t indexType, int32_t elementType);
    // Then, with -checkvmt, the type gets a VMT record.
    static int32_t genObjectType(int32_t unit, int32_t flags);
    static void setAncestor(int32_t type, int32_t ancestor);
    static void addField(int32_t type, int32_t symbol);
    static int32_t pointerTarget(int32_t arrayType);
    static int32_t extraQuery2(int32_t value);
    static int32_t newSlot(int32_t type);
    static int32_t newAdr(int32_t type, int32_t size);
    // Then, with -checkvmt, the type's VMT file is closed and compared.
    static void addVMT(int32_t type);
    static int32_t VMT(int32_t type);
    static int32_t instanceSize(int32_t type);
    static int32_t extraQuery3(int32_t value);
    static int32_t genProcedureType(int32_t resultType, int32_t zero, int32_t flags);
    static int32_t addLocalSymbol(int32_t procedureType, int32_t symbol);
    static int32_t genUnit();
    static int32_t setUnitSymbol(int32_t unit, int32_t symbol);
    // Both must be non-zero.
    static void addUsedUnit(int32_t unit, int32_t unitSymbol);
    static void addGlobalSymbol(int32_t unit, int32_t symbol);
    static void setMainSymbol(int32_t unit, int32_t symbol);
    static int32_t genConstNode(int32_t kind, int32_t flags, int32_t type, int32_t value);
    // The type must be non-zero, and the left operand unless the kind is NK_ARRAY_CONSTRUCTOR.
    static int32_t genOpNode(int32_t kind, int32_t flags, int32_t type, int32_t left,
                             int32_t right);
    // The base must be non-zero, and for NK_INDEX the index.
    static int32_t genFldNode(int32_t kind, int32_t flags, int32_t type, int32_t offset,
                              int32_t base, int32_t index, int32_t scale);
    static int32_t genStmtNode(int32_t kind, int32_t flags, int32_t type, int32_t left,
                               int32_t right, int32_t line);
    static int32_t genIfNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                             int32_t thenPart, int32_t line, int32_t elsePart);
    static int32_t genLoopNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                               int32_t body, int32_t line);
    static int32_t genCForNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                               int32_t body, int32_t update, int32_t line);
    static int32_t genCaseNode(int32_t kind, int32_t flags, int32_t type, int32_t selector,
                               int32_t defaultTarget, int32_t line, int32_t labels,
                               int32_t alternatives, int32_t body);
    static int32_t genOnNode(int32_t kind, int32_t flags, int32_t type, int32_t body,
                             int32_t nextHandler, int32_t line, int32_t exceptionType,
                             int32_t exceptionVariable);
    static int32_t genCaseAlt(int32_t previous, int32_t target, int32_t label);
    static int32_t genCaseLabel(int32_t previous, int32_t low, int32_t high, int32_t alternative);
    static void setLabel(int32_t label, int32_t statement);
    static void refLabel(int32_t label);
    static int32_t stmtConcat(int32_t list, int32_t statement);
    static void setLeft(int32_t node, int32_t operand);
    static void setRight(int32_t node, int32_t operand);
    static void beginCompilation(std::string_view sourcePath, int32_t length, int32_t zero,
                                 int32_t debug);
    static void beginUnit(int32_t unitSymbol);
    static void genFunction(int32_t procedure, int32_t body, int32_t firstLine, int32_t lastLine);
    // Then the trace is flushed and the symbol-name registry emptied: no handle outlives the
    // class compilation that made it.
    static void endCompilation(int32_t unitSymbol, int32_t classType, int32_t superTable);
    static void makeMain(int32_t procedure);
    static void makeRoot(int32_t symbol);
    static void makeImplemented(int32_t interfaceTable, int32_t firstSlot);

    // Makes or replaces "dump.xxx" in the current directory (standard output, announced by a
    // "warning: " line, when it cannot be made), forgets what an earlier run's VMT check
    // remembered, then calls the code generator's start hook. Once per run, before the first
    // lowered unit.
    static void openTrace();
    // One line on the trace (the lowering's "transforming", "importing" ... lines).
    static void traceLine(std::string_view text);
    // Writes what the trace holds.
    static void flushTrace();
    // True when -printtree asks for the trace.
    static bool tracing();

    // The handle's trace text: decimal, then "[" + registered name + "]" when it has one.
    static std::string symbolLabel(int32_t handle);
    // The registered name, or "???".
    static std::string symbolName(int32_t handle);
    // The name of a symbol or node kind; CompilerFault without text for any other code.
    static const char* kindName(int32_t code);
};

}  // namespace kavo
