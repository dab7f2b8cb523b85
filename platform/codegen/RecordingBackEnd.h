// RecordingBackEnd: the stand-in native code generator: records what each class compilation
// builds, answers the queries from that record, and refuses every handle it cannot vouch for.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "BackEndNatives.h"

namespace kavo {

// A misuse of the code generator: the text names the operation and the handle.
class CodeGeneratorFault : public std::runtime_error {
  public:
    explicit CodeGeneratorFault(const std::string& text) : std::runtime_error(text) {}
};

// Promises kept (what the native path relies on):
// - handles count from 1 for the run and are never reused; every creating call returns one;
// - typeOf is a symbol's type argument or a node's type; a string constant has its table's type,
//   the table of an object type has that type; pointerTarget of an object type is the type
//   itself, whose typeOf is the type (queries make no handles the trace would not show);
// - typeSymbol is 0 until setSymbol; methodSlot is genSym's fourth argument, methodProc its
//   sixth; VMT gives one table symbol per object type;
// - newSlot counts 1, 2, ... per object type; newAdr gives byte offsets from 4 (word 0 is the
//   method table) per object type, each aligned to its size up to 4; a type given its ancestor
//   before its own first slot and field continues the ancestor's counts;
// - stmtConcat takes 0 on either side and joins a list whole; a statement in front of a list
//   makes a new list of the statement followed by the list's statements; setLeft and setRight replace a
//   node's operands (setRight completes a loop).
// Every handle argument must have been returned by an earlier call of the same class compilation
// and be of a kind the operation takes; every call but the start hook must come between
// beginCompilation and endCompilation. Anything else raises CodeGeneratorFault naming the
// operation and the handle. Nothing of a class is kept past its endCompilation.
class RecordingBackEnd : public BackEndNatives {
  public:
    // What a handle stands for.
    enum class What : uint8_t {
        Constant,   // genLong, genDouble
        Symbol,     // genSym, genStringConst, VMT
        Type,       // the gen...Type operations and genObjectType
        Node,       // genConstNode ... genOnNode
        List,       // stmtConcat
        Unit,       // genUnit
        CaseAlt,    // genCaseAlt
        CaseLabel,  // genCaseLabel
    };

    // Type forms.
    static constexpr int32_t kOrdinal = 1, kReal = 2, kLongString = 3, kVoid = 4, kPointer = 5,
                             kArray = 6, kObject = 7, kProcedure = 8;

    struct Record {
        What what = What::Constant;
        // The entry number (1-58) of the call that made it.
        uint8_t madeBy = 0;
        // Symbol kind, node kind, or type form.
        int32_t kind = 0;
        int32_t flags = 0;
        // Symbols: level; nodes: line.
        int32_t level = 0;
        int32_t slot = 0;
        // typeOf's answer (0 for a typeless symbol).
        int32_t type = 0;
        // Symbols: genSym's sixth argument; constant nodes: their value; ordinal types: minimum.
        int32_t value = 0;
        // Nodes: left, right, third, fourth operand (what each means follows the node
        // operation's argument order); case labels: low, high, alternative, previous; case
        // alternatives: target, label, previous; types: base/target/index, element, ancestor.
        int32_t operands[5] = {0, 0, 0, 0, 0};
        // Types: bound symbol (setSymbol) and table symbol (VMT); symbols: the unit they were
        // added to or imported into.
        int32_t boundSymbol = 0;
        int32_t table = 0;
        // Object types: slots and bytes handed out.
        int32_t slotCount = 0;
        int32_t size = 4;
        int64_t longValue = 0;
        double doubleValue = 0;
        bool completed = false;  // object type: addVMT; loop: setRight; label: setLabel
        // Symbols: name bytes; string constants: their bytes.
        std::string name;
        // Lists: statements; object types: fields (addField); procedure types: locals; units:
        // globals, imported symbols and used units.
        std::vector<int32_t> items;
    };

    RecordingBackEnd();

    // The record of a handle of the current class compilation, or null.
    const Record* find(int32_t handle) const;
    // The current class compilation's handles: [first, next).
    int32_t firstHandle() const { return first_; }
    int32_t nextHandle() const { return next_; }
    bool inCompilation() const { return open_; }
    // Records held: those of the open class compilation (none between compilations).
    size_t recordCount() const { return records_.size(); }
    // The procedure and body of every genFunction of the current class compilation.
    const std::vector<std::pair<int32_t, int32_t>>& functions() const { return functions_; }
    // Nested text of a handle: a node with its operands, a list with its statements, a symbol by
    // its name (for tests and for dumps of recorded function bodies).
    std::string describe(int32_t handle) const;

    // Called at each genFunction (after it was recorded) and just before endCompilation drops
    // the class's records; tests read the record there.
    std::function<void(const RecordingBackEnd&, int32_t procedure, int32_t body)> onFunction;
    std::function<void(const RecordingBackEnd&)> onEndCompilation;

    // Test setting: the n-th traced call from now (queries and the start hook do not count)
    // raises java.lang.InternalError; 0 switches it off.
    void failAtCall(int64_t n);
    // Traced calls since the last failAtCall (or since construction).
    int64_t callCount() const { return calls_; }

    // The start hook: a class compilation left open by a failed run is dropped.
    void startBackEnd() override;

    int32_t genLong(int64_t value) override;
    int32_t genDouble(double value) override;
    int32_t genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot, int32_t type,
                   int32_t value, Symbol* javaSymbol, std::string_view name,
                   int32_t nameLength) override;
    int32_t extraQuery1(int32_t value) override;
    void addImportedSymbol(int32_t unitSymbol, int32_t symbol) override;
    int32_t typeOf(int32_t handle) override;
    int32_t methodSlot(int32_t method) override;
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
    int32_t genLoopNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                        int32_t body, int32_t line) override;
    int32_t genCForNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                        int32_t body, int32_t update, int32_t line) override;
    int32_t genCaseNode(int32_t kind, int32_t flags, int32_t type, int32_t selector,
                        int32_t defaultTarget, int32_t line, int32_t labels,
                        int32_t alternatives, int32_t body) override;
    int32_t genOnNode(int32_t kind, int32_t flags, int32_t type, int32_t body,
                      int32_t nextHandler, int32_t line, int32_t exceptionType,
                      int32_t exceptionVariable) override;
    int32_t genCaseAlt(int32_t previous, int32_t target, int32_t label) override;
    int32_t genCaseLabel(int32_t previous, int32_t low, int32_t high,
                         int32_t alternative) override;
    void setLabel(int32_t label, int32_t statement) override;
    void refLabel(int32_t label) override;
    int32_t stmtConcat(int32_t list, int32_t statement) override;
    void setLeft(int32_t node, int32_t operand) override;
    void setRight(int32_t node, int32_t operand) override;
    void beginCompilation(std::string_view sourcePath, int32_t length, int32_t zero,
                          int32_t debug) override;
    void beginUnit(int32_t unitSymbol) override;
    void genFunction(int32_t procedure, int32_t body, int32_t firstLine,
                     int32_t lastLine) override;
    void endCompilation(int32_t unitSymbol, int32_t classType, int32_t superTable) override;
    void makeMain(int32_t procedure) override;
    void makeRoot(int32_t symbol) override;
    void makeImplemented(int32_t interfaceTable, int32_t firstSlot) override;

    // The stand-in kavo installs at start-up (one per process).
    static RecordingBackEnd& instance();

  private:
    std::vector<Record> records_;
    std::vector<std::pair<int32_t, int32_t>> functions_;
    int32_t first_ = 1;
    int32_t next_ = 1;
    bool open_ = false;
    int64_t calls_ = 0;
    int64_t failAt_ = 0;

    // A traced call begins: inside a class compilation (unless outside is allowed), counted,
    // and failing when the test setting says so.
    void enter(const char* operation, bool outsideAllowed = false);
    Record& make(What what, uint8_t madeBy, int32_t& handle);
    // The record of a handle the operation takes (one of the kinds in the mask); 0 is refused
    // unless optional.
    Record* take(const char* operation, int32_t handle, unsigned kinds, bool optional = false);
    Record& need(const char* operation, int32_t handle, unsigned kinds);
    Record& objectType(const char* operation, int32_t handle);
    void checkNodeKind(const char* operation, int32_t kind);
    [[noreturn]] void fail(const char* operation, int32_t handle, const std::string& why) const;
    void describe(int32_t handle, std::string& out, int depth) const;
};

}  // namespace kavo
