// InternalErrorBackEnd: the code generator as delivered: the start hook does nothing and every
// entry point raises java.lang.InternalError, so a -native run fails at its first back-end call.
#pragma once

#include "BackEndNatives.h"

namespace kavo {

// Implements the code generation interface of BackEndNatives, whose operations build types,
// symbols, units, expression and statement nodes and functions, and refer to them by int32_t
// handles. NativeLowering brackets the work for one class between beginCompilation and
// endCompilation; the unit, its symbols and its function bodies are made in between. The class
// declares no fields, so it carries nothing from one call to the next.
class InternalErrorBackEnd : public BackEndNatives {
  public:
    void startBackEnd() override {}
    int32_t genLong(int64_t value) override;
    int32_t genDouble(double value) override;
    // The name comes with its byte count in nameLength. For an imported method table the lowering
    // passes SY_VMT, level -1, slot 0, value 0 and a null javaSymbol, so javaSymbol may be null.
    int32_t genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot, int32_t type,
                   int32_t value, Symbol* javaSymbol, std::string_view name,
                   int32_t nameLength) override;
    int32_t extraQuery1(int32_t value) override;
    // The first argument is the unit symbol of the class that owns the symbol, not that of the
    // class being compiled.
    void addImportedSymbol(int32_t unitSymbol, int32_t symbol) override;
    int32_t typeOf(int32_t handle) override;
    int32_t methodSlot(int32_t method) override;
    // Turns the slot of an instance method into its procedure; for a static method the lowering
    // uses the slot itself as the procedure.
    int32_t methodProc(int32_t symbol) override;
    int32_t genStringConst(int32_t arrayTable, std::string_view bytes, int32_t count) override;
    void setSymbol(int32_t type, int32_t symbol) override;
    int32_t typeSymbol(int32_t type) override;
    int32_t genOrdType(int32_t kind, int32_t size, int32_t base, int32_t minimum, int32_t maximum,
                       int32_t code) override;
    int32_t genRealType(int32_t size, int32_t precision) override;
    int32_t genLStringType() override;
    int32_t genVoidType() override;
    int32_t genPointerType(int32_t target) override;
    int32_t genArrayType(int32_t byteSize, int32_t indexType, int32_t elementType) override;
    int32_t genObjectType(int32_t unit, int32_t flags) override;
    void setAncestor(int32_t type, int32_t ancestor) override;
    void addField(int32_t type, int32_t symbol) override;
    int32_t pointerTarget(int32_t arrayType) override;
    int32_t extraQuery2(int32_t value) override;
    int32_t newSlot(int32_t type) override;
    int32_t newAdr(int32_t type, int32_t size) override;
    void addVMT(int32_t type) override;
    int32_t VMT(int32_t type) override;
    int32_t instanceSize(int32_t type) override;
    int32_t extraQuery3(int32_t value) override;
    int32_t genProcedureType(int32_t resultType, int32_t zero, int32_t flags) override;
    // The lowering calls this after the body has been lowered and in reverse order of declaration,
    // so the receiver comes last.
    int32_t addLocalSymbol(int32_t procedureType, int32_t symbol) override;
    int32_t genUnit() override;
    int32_t setUnitSymbol(int32_t unit, int32_t symbol) override;
    void addUsedUnit(int32_t unit, int32_t unitSymbol) override;
    void addGlobalSymbol(int32_t unit, int32_t symbol) override;
    void setMainSymbol(int32_t unit, int32_t symbol) override;
    int32_t genConstNode(int32_t kind, int32_t flags, int32_t type, int32_t value) override;
    int32_t genOpNode(int32_t kind, int32_t flags, int32_t type, int32_t left,
                      int32_t right) override;
    int32_t genFldNode(int32_t kind, int32_t flags, int32_t type, int32_t offset, int32_t base,
                       int32_t index, int32_t scale) override;
    int32_t genStmtNode(int32_t kind, int32_t flags, int32_t type, int32_t left, int32_t right,
                        int32_t line) override;
    int32_t genIfNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                      int32_t thenPart, int32_t line, int32_t elsePart) override;
    int32_t genLoopNode(int32_t kind, int32_t flags, int32_t type, int32_t condition, int32_t body,
                        int32_t line) override;
    int32_t genCForNode(int32_t kind, int32_t flags, int32_t type, int32_t condition, int32_t body,
                        int32_t update, int32_t line) override;
    int32_t genCaseNode(int32_t kind, int32_t flags, int32_t type, int32_t selector,
                        int32_t defaultTarget, int32_t line, int32_t labels, int32_t alternatives,
                        int32_t body) override;
    int32_t genOnNode(int32_t kind, int32_t flags, int32_t type, int32_t body, int32_t nextHandler,
                      int32_t line, int32_t exceptionType, int32_t exceptionVariable) override;
    int32_t genCaseAlt(int32_t previous, int32_t target, int32_t label) override;
    int32_t genCaseLabel(int32_t previous, int32_t low, int32_t high, int32_t alternative) override;
    void setLabel(int32_t label, int32_t statement) override;
    void refLabel(int32_t label) override;
    // Returns the joined list, which the caller must keep in place of the old one. The lowering
    // passes 0 for a list that is still empty.
    int32_t stmtConcat(int32_t list, int32_t statement) override;
    void setLeft(int32_t node, int32_t operand) override;
    void setRight(int32_t node, int32_t operand) override;
    // length is the byte count of sourcePath, which is empty with length 0 for a class without a
    // source path; debug is 1 or 0.
    void beginCompilation(std::string_view sourcePath, int32_t length, int32_t zero,
                          int32_t debug) override;
    void beginUnit(int32_t unitSymbol) override;
    void genFunction(int32_t procedure, int32_t body, int32_t firstLine, int32_t lastLine) override;
    // superTable is 0 when the class has no superclass.
    void endCompilation(int32_t unitSymbol, int32_t classType, int32_t superTable) override;
    void makeMain(int32_t procedure) override;
    // Receives the static fields whose type is a class or an array.
    void makeRoot(int32_t symbol) override;
    // Called once per interface table entry, and not at all when the class compiled is itself an
    // interface.
    void makeImplemented(int32_t interfaceTable, int32_t firstSlot) override;
};

}  // namespace kavo
