// BE: argument checks, the call into the installed code generator, then the trace line.
#include "BE.h"

#include <charconv>

#include "BackEndKinds.h"
#include "BackEndNatives.h"
#include "BackEndTrace.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "Console.h"
#include "JavaNumbers.h"
#include "Symbol.h"
#include "SymbolNameRegistry.h"
#include "VmtFileCheck.h"

namespace kavo {

namespace {

using namespace BackEndKinds;

// Fetches the generator anew for each call. The process entry installs it right after
// initStatics() and before CompilerMain::main, so it is in place by the time compilation reaches a
// BE method.
BackEndNatives& natives() {
    return BackEndNatives::installed();
}

// Indexed directly by kind code, so the order here must follow the numbering in BackEndKinds: 0 is
// SY_VAR, 20 is SY_UNIT, 21 is a hole, 22 is NK_NULL. A nullptr marks a code without a name, and
// kindName refuses it. Dropping one entry shifts every later name by one and leaves a null at the
// end without a compile error; one entry too many does not compile.
const char* const kKindNames[kLastKind + 1] = {
    "SY_VAR", "SY_PAR", "SY_VARPAR", "SY_RESPTR", "SY_ABSVAR", "SY_THREADVAR", "SY_CONST",
    "SY_VMT", "SY_STRUCTCONST", "SY_PROC", "SY_FORWPROC", "SY_EXTPROC", "SY_STDPROC",
    "SY_FIELD", "SY_METHOD", "SY_CONSTRUCTOR", "SY_DESTRUCTOR", "SY_PROPERTY", "SY_TYPE",
    "SY_LABEL", "SY_UNIT", nullptr, "NK_NULL", "NK_CONST", "NK_FIELD", "NK_INDIR", "NK_PINDIR",
    "NK_INDEX", "NK_ADR", "NK_ARG", "NK_ASG_ORDPTR", "NK_ASG_REAL", "NK_ASG_STR", "NK_ASG_STRUC",
    "NK_ASG_LSTR", "NK_ADD_ORDPTR", "NK_SUB_ORDPTR", "NK_MUL_ORD", "NK_DIV_ORD", "NK_MOD_ORD",
    "NK_AND_ORD", "NK_OR_ORD", "NK_XOR_ORD", "NK_SHL_ORD", "NK_SHR_ORD", "NK_ASG_ADD_ORDPTR",
    "NK_ASG_SUB_ORDPTR", "NK_ASG_MUL_ORD", "NK_ASG_DIV_ORD", "NK_ASG_MOD_ORD", "NK_ASG_AND_ORD",
    "NK_ASG_OR_ORD", "NK_ASG_XOR_ORD", "NK_ASG_SHL_ORD", "NK_ASG_SHR_ORD", "NK_PINC_ORDPTR",
    "NK_PDEC_ORDPTR", "NK_NEG_ORD", "NK_NOT_ORD", "NK_ODD_ORD", "NK_SWAP_ORD", "NK_ASG_LONG",
    "NK_ADD_LONG", "NK_SUB_LONG", "NK_MUL_LONG", "NK_DIV_LONG", "NK_MOD_LONG", "NK_AND_LONG",
    "NK_OR_LONG", "NK_XOR_LONG", "NK_SHL_LONG", "NK_SHR_LONG", "NK_ASG_ADD_LONG",
    "NK_ASG_SUB_LONG", "NK_ASG_MUL_LONG", "NK_ASG_DIV_LONG", "NK_ASG_MOD_LONG",
    "NK_ASG_AND_LONG", "NK_ASG_OR_LONG", "NK_ASG_XOR_LONG", "NK_ASG_SHL_LONG", "NK_ASG_SHR_LONG",
    "NK_PINC_LONG", "NK_PDEC_LONG", "NK_NEG_LONG", "NK_NOT_LONG", "NK_EQ_LONG", "NK_NE_LONG",
    "NK_LT_LONG", "NK_LE_LONG", "NK_GT_LONG", "NK_GE_LONG", "NK_ADD_REAL", "NK_SUB_REAL",
    "NK_MUL_REAL", "NK_DIV_REAL", "NK_MOD_REAL", "NK_NEG_REAL", "NK_ASG_ADD_REAL",
    "NK_ASG_SUB_REAL", "NK_ASG_MUL_REAL", "NK_ASG_DIV_REAL", nullptr, "NK_PINC_REAL",
    "NK_PDEC_REAL", "NK_AND_BOOL", "NK_OR_BOOL", "NK_NOT_BOOL", "NK_EQ_ORDPTR", "NK_NE_ORDPTR",
    "NK_LT_ORDPTR", "NK_LE_ORDPTR", "NK_GT_ORDPTR", "NK_GE_ORDPTR", "NK_EQ_REAL", "NK_NE_REAL",
    "NK_LT_REAL", "NK_LE_REAL", "NK_GT_REAL", "NK_GE_REAL", "NK_EQ_SET", "NK_NE_SET",
    "NK_LE_SET", "NK_GE_SET", "NK_EQ_STRING", "NK_NE_STRING", "NK_LT_STRING", "NK_LE_STRING",
    "NK_GT_STRING", "NK_GE_STRING", "NK_EQ_LSTRING", "NK_NE_LSTRING", "NK_LT_LSTRING",
    "NK_LE_LSTRING", "NK_GT_LSTRING", "NK_GE_LSTRING", "NK_IN_SET", "NK_INTERSECT_SET",
    "NK_UNION_SET", "NK_SUB_SET", "NK_ELEM_SET", "NK_RANGE_SET", "NK_CONCAT_STR",
    "NK_CONCAT_LSTR", "NK_ADD_VARIANT", "NK_SUB_VARIANT", "NK_MUL_VARIANT", "NK_DIV_VARIANT",
    "NK_MOD_VARIANT", "NK_AND_VARIANT", "NK_OR_VARIANT", "NK_XOR_VARIANT", "NK_SHL_VARIANT",
    "NK_SHR_VARIANT", "NK_NEG_VARIANT", "NK_NOT_VARIANT", "NK_RDIV_VARIANT", "NK_EQ_VARIANT",
    "NK_NE_VARIANT", "NK_LT_VARIANT", "NK_LE_VARIANT", "NK_GT_VARIANT", "NK_GE_VARIANT",
    "NK_ASG_ADD_VARIANT", "NK_ASG_SUB_VARIANT", "NK_CALL_STD", "NK_CALL", "NK_CAST",
    "NK_DROPVALUE", "NK_IOTEST", "NK_STMTLIST", "NK_IF", "NK_IF_ELSE", "NK_WHILE", "NK_REPEAT",
    "NK_CASE", "NK_FOR", "NK_GOTO", "NK_LABEL", "NK_CSE", "NK_NOP", "NK_BOUNDS", "NK_INCL_SET",
    "NK_EXCL_SET", "NK_BREAK", "NK_CONTINUE", "NK_RETURN", "NK_ASM", "NK_RAISE",
    "NK_TRY_EXCEPT", "NK_TRY_FINALLY", "NK_ON_LIST", "NK_IS_CLASS", "NK_AS_CLASS",
    "NK_ARRAY_CONSTRUCTOR", "NK_CFOR", "NK_SEQ", "NK_LSEQ", "NK_QUES", "NK_SCOPE",
    "NK_RET_INSTRUCTION", "NK_ASM_JMP", "NK_UNDEFINED",
};

// One trace line, built in a buffer reused for every call: "    [result = ]BE.op(args)".
class TraceLine {
  public:
    // For operations that return nothing: the line starts with the operation itself, as in "
    // BE.addVMT(7)".
    explicit TraceLine(const char* operation) { start(operation); }
    // For operations that return a handle. With result 12, operation genPointerType and one
    // argument 7, the finished line reads "    12 = BE.genPointerType(7)".
    TraceLine(int32_t result, const char* operation) {
        line().assign("    ");
        appendInt(result);
        line().append(" = BE.");
        line().append(operation);
        line().push_back('(');
        first = true;
    }

    // Takes 64 bits so that the value of genLong prints in full; the 32-bit arguments widen
    // without change.
    TraceLine& num(int64_t value) {
        separate();
        appendInt(value);
        return *this;
    }
    // Throws CompilerFault for a code that has no name. The generator call has already been made
    // by then, and the half-built text is never written: the next line starts with assign(), which
    // discards it.
    TraceLine& kind(int32_t code) {
        separate();
        line().append(BE::kindName(code));
        return *this;
    }
    // Prints the handle, then its registered name in brackets: 12 becomes "12[count]" if "count"
    // was entered for it and plain "12" if nothing was. An absent operand passed as 0 is looked up
    // in the same way.
    TraceLine& sym(int32_t handle) {
        separate();
        appendInt(handle);
        if (std::optional<std::string_view> name = SymbolNameRegistry::find(handle)) {
            line().push_back('[');
            line().append(*name);
            line().push_back(']');
        }
        return *this;
    }
    // Copies the bytes as they are, without quotes or escapes. A comma or line break inside a
    // string constant therefore appears unchanged in the trace, and a line cannot be split
    // reliably at its commas.
    TraceLine& name(std::string_view bytes) {
        separate();
        line().append(bytes);
        return *this;
    }
    TraceLine& real(double value) {
        separate();
        line().append(JavaNumbers::doubleAscii(value));
        return *this;
    }
    // A null symbol prints as the word null; otherwise the symbol's own toString() text is
    // converted to bytes before it joins the line.
    TraceLine& object(Symbol* symbol) {
        separate();
        line().append(symbol != nullptr ? Console::toBytes(symbol->toString()) : "null");
        return *this;
    }
    // Nothing reaches the trace before this call, so a chain that does not finish with end()
    // leaves no line at all.
    void end() {
        line().push_back(')');
        BackEndTrace::writeLine(line());
    }

    // The whole text of a call without arguments.
    static void fixed(const char* text) { BackEndTrace::writeLine(text); }
    // Adds only the indent, the result and the equals sign. The text must bring its own "BE."
    // prefix and parentheses: result 5 with "BE.genVoidType()" gives "    5 = BE.genVoidType()".
    static void fixed(int32_t result, const char* text) {
        line().assign("    ");
        appendInt(result);
        line().append(" = ");
        line().append(text);
        BackEndTrace::writeLine(line());
    }

  private:
    // True until the first argument is appended. It belongs to the object while the text belongs
    // to all objects, which is enough because one line is finished before the next starts.
    bool first = true;

    // One string serves all TraceLine objects, which keeps its capacity from line to line. Two
    // lines must not be under construction at once: starting a second one, for example from a
    // toString() called by object(), would overwrite the first.
    static std::string& line() {
        static std::string text;
        return text;
    }
    void start(const char* operation) {
        line().assign("    BE.");
        line().append(operation);
        line().push_back('(');
        first = true;
    }
    // Puts the comma before each argument except the first, so a line needs no trimming at its
    // end. Every appender must call this before it adds text.
    void separate() {
        if (!first) line().push_back(',');
        first = false;
    }
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 are enough and
    // the error code of to_chars need not be tested. to_chars writes no terminator; the returned
    // pointer marks the end of the digits.
    static void appendInt(int64_t value) {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        line().append(digits, result.ptr);
    }
};

void check(bool condition) {
    CompilerUtil::check(condition);
}

// Guards the three VmtFileCheck steps of an object type: a record in genObjectType, opening in
// setSymbol, closing in addVMT. The option has to keep its value across all three, or a step is
// left without its partner.
bool checkingVmt() {
    return CompilerContext::instance().options.checkVmt;
}

}  // namespace

// Read from the context at each call, so a change of printTree takes effect with the next
// operation. It decides only whether a line is written; the generator gets the same calls either
// way.
bool BE::tracing() {
    return CompilerContext::instance().options.printTree;
}

// The range test must come before the table access, because the code is used as an index. Code 22
// yields "NK_NULL"; -1, 21 and anything above kLastKind throw CompilerFault.
const char* BE::kindName(int32_t code) {
    if (code < 0 || code > kLastKind || kKindNames[code] == nullptr) throw CompilerFault();
    return kKindNames[code];
}

// Gives the same form as TraceLine::sym, such as "12[count]" or "12", but as a separate string
// that leaves the shared line buffer alone.
std::string BE::symbolLabel(int32_t handle) {
    std::string text = std::to_string(handle);
    if (std::optional<std::string_view> name = SymbolNameRegistry::find(handle))
        text.append("[").append(*name).append("]");
    return text;
}

std::string BE::symbolName(int32_t handle) {
    std::optional<std::string_view> name = SymbolNameRegistry::find(handle);
    return name ? std::string(*name) : "???";
}

// Also resets the VMT check for a new run and starts the code generator, neither of which depends
// on printTree. The call therefore matters even when no trace is wanted.
void BE::openTrace() {
    BackEndTrace::open();
    VmtFileCheck::startRun();
    natives().startBackEnd();
}

// Writes the text exactly as given, without the four-space indent of the operation lines, and does
// not consult tracing(): that test is left to the caller.
void BE::traceLine(std::string_view text) {
    BackEndTrace::writeLine(text);
}

void BE::flushTrace() {
    BackEndTrace::flush();
}

// Sets the pattern for the operations below: the generator is called first, because the trace line
// begins with the handle it returns. If that call throws, no line is written for it.
int32_t BE::genLong(int64_t value) {
    int32_t r = natives().genLong(value);
    if (tracing()) TraceLine(r, "genLong").num(value).end();
    return r;
}

int32_t BE::genDouble(double value) {
    int32_t r = natives().genDouble(value);
    if (tracing()) TraceLine(r, "genDouble").real(value).end();
    return r;
}

// The name's length travels as a separate argument and is not compared with name.size() here, so
// the caller must keep the two in agreement.
int32_t BE::genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot, int32_t type,
                   int32_t value, Symbol* javaSymbol, std::string_view name, int32_t nameLength) {
    int32_t r =
        natives().genSym(kind, flags, level, slot, type, value, javaSymbol, name, nameLength);
    // Done whether or not tracing is on, since symbolLabel and symbolName read the registry too.
    // From here on sym() can show this handle with its name, for example "12[count]".
    SymbolNameRegistry::enter(r, name, javaSymbol);
    if (tracing())
        TraceLine(r, "genSym")
            .kind(kind)
            .num(flags)
            .num(level)
            .num(slot)
            .num(type)
            .num(value)
            .object(javaSymbol)
            .name(name)
            .num(nameLength)
            .end();
    return r;
}

// The three extraQuery calls pass straight through: no argument check and no trace line.
int32_t BE::extraQuery1(int32_t value) {
    return natives().extraQuery1(value);
}

void BE::addImportedSymbol(int32_t unitSymbol, int32_t symbol) {
    natives().addImportedSymbol(unitSymbol, symbol);
    if (tracing()) TraceLine("addImportedSymbol").sym(unitSymbol).sym(symbol).end();
}

// Handle 0 means "none" and is rejected on the way in, and a type of 0 is rejected on the way out,
// so callers need not test the result. The query leaves no trace line.
int32_t BE::typeOf(int32_t handle) {
    check(handle != 0);
    int32_t r = natives().typeOf(handle);
    check(r != 0);
    return r;
}

// Only the argument is checked; unlike in typeOf, the result goes back as the generator gave it.
int32_t BE::methodSlot(int32_t method) {
    check(method != 0);
    return natives().methodSlot(method);
}

// Has no check for 0, unlike methodSlot: such a handle goes on to the generator.
int32_t BE::methodProc(int32_t symbol) {
    return natives().methodProc(symbol);
}

// count is handed over beside the bytes and is not derived from them, so the two may differ
// without notice here.
int32_t BE::genStringConst(int32_t arrayTable, std::string_view bytes, int32_t count) {
    int32_t r = natives().genStringConst(arrayTable, bytes, count);
    if (tracing()) TraceLine(r, "genStringConst").num(arrayTable).name(bytes).num(count).end();
    return r;
}

void BE::setSymbol(int32_t type, int32_t symbol) {
    natives().setSymbol(type, symbol);
    if (tracing()) TraceLine("setSymbol").num(type).sym(symbol).end();
    // Comes after the generator has tied the symbol to the type. Nothing here tests whether the
    // type came from genObjectType, so VmtFileCheck is told about every type that gets a symbol.
    if (checkingVmt()) VmtFileCheck::openVmtFile(type, symbol);
}

// Requires a real type, but a result of 0 is passed back, so the caller has to allow for a type
// without a symbol.
int32_t BE::typeSymbol(int32_t type) {
    check(type != 0);
    return natives().typeSymbol(type);
}

// The kind is printed as a number here and does not go through kindName, so tracing cannot raise a
// fault over it as it can in the node operations.
int32_t BE::genOrdType(int32_t kind, int32_t size, int32_t base, int32_t minimum,
                       int32_t maximum, int32_t code) {
    int32_t r = natives().genOrdType(kind, size, base, minimum, maximum, code);
    if (tracing())
        TraceLine(r, "genOrdType").num(kind).num(size).num(base).num(minimum).num(maximum).num(
            code).end();
    return r;
}

int32_t BE::genRealType(int32_t size, int32_t precision) {
    int32_t r = natives().genRealType(size, precision);
    if (tracing()) TraceLine(r, "genRealType").num(size).num(precision).end();
    return r;
}

// Without arguments there is nothing to append, so the traced text is a constant.
int32_t BE::genLStringType() {
    int32_t r = natives().genLStringType();
    if (tracing()) TraceLine::fixed(r, "BE.genLStringType()");
    return r;
}

int32_t BE::genVoidType() {
    int32_t r = natives().genVoidType();
    if (tracing()) TraceLine::fixed(r, "BE.genVoidType()");
    return r;
}

int32_t BE::genPointerType(int32_t target) {
    int32_t r = natives().genPointerType(target);
    if (tracing()) TraceLine(r, "genPointerType").num(target).end();
    return r;
}

int32_t BE::genArrayType(int32_t byteSize, int32_t indexType, int32_t elementType) {
    int32_t r = natives().genArrayType(byteSize, indexType, elementType);
    if (tracing()) TraceLine(r, "genArrayType").num(byteSize).num(indexType).num(elementType).end();
    return r;
}

int32_t BE::genObjectType(int32_t unit, int32_t flags) {
    int32_t r = natives().genObjectType(unit, flags);
    if (tracing()) TraceLine(r, "genObjectType").num(unit).num(flags).end();
    // The record is filed under the new handle, so it can only be made after the generator has
    // returned it.
    if (checkingVmt()) VmtFileCheck::newVmtRecord(r);
    return r;
}

void BE::setAncestor(int32_t type, int32_t ancestor) {
    natives().setAncestor(type, ancestor);
    if (tracing()) TraceLine("setAncestor").num(type).num(ancestor).end();
}

void BE::addField(int32_t type, int32_t symbol) {
    natives().addField(type, symbol);
    if (tracing()) TraceLine("addField").num(type).sym(symbol).end();
}

int32_t BE::pointerTarget(int32_t arrayType) {
    return natives().pointerTarget(arrayType);
}

int32_t BE::extraQuery2(int32_t value) {
    return natives().extraQuery2(value);
}

int32_t BE::newSlot(int32_t type) {
    int32_t r = natives().newSlot(type);
    if (tracing()) TraceLine(r, "newSlot").num(type).end();
    return r;
}

int32_t BE::newAdr(int32_t type, int32_t size) {
    int32_t r = natives().newAdr(type, size);
    if (tracing()) TraceLine(r, "newAdr").num(type).num(size).end();
    return r;
}

void BE::addVMT(int32_t type) {
    natives().addVMT(type);
    if (tracing()) TraceLine("addVMT").num(type).end();
    // Closes what setSymbol opened for this type, and only once the generator has added the table.
    if (checkingVmt()) VmtFileCheck::closeVmtFile(type);
}

int32_t BE::VMT(int32_t type) {
    int32_t r = natives().VMT(type);
    if (tracing()) TraceLine(r, "VMT").num(type).end();
    return r;
}

int32_t BE::instanceSize(int32_t type) {
    int32_t r = natives().instanceSize(type);
    if (tracing()) TraceLine(r, "instanceSize").num(type).end();
    return r;
}

int32_t BE::extraQuery3(int32_t value) {
    return natives().extraQuery3(value);
}

// The second argument is forwarded and traced as received; nothing here insists that it is 0.
int32_t BE::genProcedureType(int32_t resultType, int32_t zero, int32_t flags) {
    int32_t r = natives().genProcedureType(resultType, zero, flags);
    if (tracing()) TraceLine(r, "genProcedureType").num(resultType).num(zero).num(flags).end();
    return r;
}

int32_t BE::addLocalSymbol(int32_t procedureType, int32_t symbol) {
    int32_t r = natives().addLocalSymbol(procedureType, symbol);
    if (tracing()) TraceLine(r, "addLocalSymbol").num(procedureType).sym(symbol).end();
    return r;
}

int32_t BE::genUnit() {
    int32_t r = natives().genUnit();
    if (tracing()) TraceLine::fixed(r, "BE.genUnit()");
    return r;
}

int32_t BE::setUnitSymbol(int32_t unit, int32_t symbol) {
    int32_t r = natives().setUnitSymbol(unit, symbol);
    if (tracing()) TraceLine(r, "setUnitSymbol").num(unit).sym(symbol).end();
    return r;
}

// Both handles must be present; addGlobalSymbol and setMainSymbol forward theirs unchecked.
void BE::addUsedUnit(int32_t unit, int32_t unitSymbol) {
    check(unit != 0 && unitSymbol != 0);
    natives().addUsedUnit(unit, unitSymbol);
    if (tracing()) TraceLine("addUsedUnit").num(unit).sym(unitSymbol).end();
}

void BE::addGlobalSymbol(int32_t unit, int32_t symbol) {
    natives().addGlobalSymbol(unit, symbol);
    if (tracing()) TraceLine("addGlobalSymbol").num(unit).sym(symbol).end();
}

void BE::setMainSymbol(int32_t unit, int32_t symbol) {
    natives().setMainSymbol(unit, symbol);
    if (tracing()) TraceLine("setMainSymbol").num(unit).sym(symbol).end();
}

// With tracing on, an unnamed kind ends in CompilerFault after the node has been generated; with
// tracing off the same kind passes through this class unexamined. The other node operations that
// print their kind by name behave alike.
int32_t BE::genConstNode(int32_t kind, int32_t flags, int32_t type, int32_t value) {
    int32_t r = natives().genConstNode(kind, flags, type, value);
    if (tracing()) TraceLine(r, "genConstNode").kind(kind).num(flags).num(type).num(value).end();
    return r;
}

// A type is required for every operator node. The right operand may be 0, as for an operator with
// a single operand.
int32_t BE::genOpNode(int32_t kind, int32_t flags, int32_t type, int32_t left, int32_t right) {
    check(type != 0);
    // Only an array constructor may lack a left operand. The test stands outside checkWithText so
    // that the message is built only on failure; kind 40, type 7 and no right operand give "bad
    // opnode: 40 7 0".
    if (left == 0 && kind != NK_ARRAY_CONSTRUCTOR)
        CompilerUtil::checkWithText(false, "bad opnode: " + std::to_string(kind) + " " +
                                               std::to_string(type) + " " +
                                               std::to_string(right));
    int32_t r = natives().genOpNode(kind, flags, type, left, right);
    if (tracing())
        TraceLine(r, "genOpNode").kind(kind).num(flags).num(type).sym(left).sym(right).end();
    return r;
}

int32_t BE::genFldNode(int32_t kind, int32_t flags, int32_t type, int32_t offset, int32_t base,
                       int32_t index, int32_t scale) {
    check(base != 0);
    // Only NK_INDEX needs an index; for the other kinds 0 is accepted and is traced like any
    // handle.
    if (kind == NK_INDEX) check(index != 0);
    int32_t r = natives().genFldNode(kind, flags, type, offset, base, index, scale);
    if (tracing())
        TraceLine(r, "genFldNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .num(offset)
            .sym(base)
            .sym(index)
            .num(scale)
            .end();
    return r;
}

// Neither operand is checked, so 0 can stand for a missing one. Both are traced with their names
// if they have any.
int32_t BE::genStmtNode(int32_t kind, int32_t flags, int32_t type, int32_t left, int32_t right,
                        int32_t line) {
    int32_t r = natives().genStmtNode(kind, flags, type, left, right, line);
    if (tracing())
        TraceLine(r, "genStmtNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .sym(left)
            .sym(right)
            .num(line)
            .end();
    return r;
}

// The else part is traced as a bare number, while the condition and the then part go through sym()
// and can show a name.
int32_t BE::genIfNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                      int32_t thenPart, int32_t line, int32_t elsePart) {
    int32_t r = natives().genIfNode(kind, flags, type, condition, thenPart, line, elsePart);
    if (tracing())
        TraceLine(r, "genIfNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .sym(condition)
            .sym(thenPart)
            .num(line)
            .num(elsePart)
            .end();
    return r;
}

int32_t BE::genLoopNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                        int32_t body, int32_t line) {
    int32_t r = natives().genLoopNode(kind, flags, type, condition, body, line);
    if (tracing())
        TraceLine(r, "genLoopNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .sym(condition)
            .sym(body)
            .num(line)
            .end();
    return r;
}

// Differs from genLoopNode by the update operand, which is passed after the body and before the
// line.
int32_t BE::genCForNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                        int32_t body, int32_t update, int32_t line) {
    int32_t r = natives().genCForNode(kind, flags, type, condition, body, update, line);
    if (tracing())
        TraceLine(r, "genCForNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .sym(condition)
            .sym(body)
            .sym(update)
            .num(line)
            .end();
    return r;
}

// The selector and default target are traced with names; labels, alternatives and body appear as
// bare numbers. To follow those in a trace, look for the earlier line whose result is the same
// number.
int32_t BE::genCaseNode(int32_t kind, int32_t flags, int32_t type, int32_t selector,
                        int32_t defaultTarget, int32_t line, int32_t labels,
                        int32_t alternatives, int32_t body) {
    int32_t r = natives().genCaseNode(kind, flags, type, selector, defaultTarget, line, labels,
                                      alternatives, body);
    if (tracing())
        TraceLine(r, "genCaseNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .sym(selector)
            .sym(defaultTarget)
            .num(line)
            .num(labels)
            .num(alternatives)
            .num(body)
            .end();
    return r;
}

int32_t BE::genOnNode(int32_t kind, int32_t flags, int32_t type, int32_t body,
                      int32_t nextHandler, int32_t line, int32_t exceptionType,
                      int32_t exceptionVariable) {
    int32_t r = natives().genOnNode(kind, flags, type, body, nextHandler, line, exceptionType,
                                    exceptionVariable);
    if (tracing())
        TraceLine(r, "genOnNode")
            .kind(kind)
            .num(flags)
            .num(type)
            .sym(body)
            .sym(nextHandler)
            .num(line)
            .num(exceptionType)
            .num(exceptionVariable)
            .end();
    return r;
}

// Each call returns a handle that the caller can pass as previous to the next call, which is how a
// chain is built up. genCaseLabel works in the same way.
int32_t BE::genCaseAlt(int32_t previous, int32_t target, int32_t label) {
    int32_t r = natives().genCaseAlt(previous, target, label);
    if (tracing()) TraceLine(r, "genCaseAlt").num(previous).num(target).num(label).end();
    return r;
}

// Covers a range from low to high; a single value is given by passing it twice. The order of the
// bounds is not checked here.
int32_t BE::genCaseLabel(int32_t previous, int32_t low, int32_t high, int32_t alternative) {
    int32_t r = natives().genCaseLabel(previous, low, high, alternative);
    if (tracing())
        TraceLine(r, "genCaseLabel").num(previous).num(low).num(high).num(alternative).end();
    return r;
}

void BE::setLabel(int32_t label, int32_t statement) {
    natives().setLabel(label, statement);
    if (tracing()) TraceLine("setLabel").num(label).num(statement).end();
}

void BE::refLabel(int32_t label) {
    natives().refLabel(label);
    if (tracing()) TraceLine("refLabel").num(label).end();
}

// The caller must go on with the returned handle, since nothing here promises that it equals the
// list passed in.
int32_t BE::stmtConcat(int32_t list, int32_t statement) {
    int32_t r = natives().stmtConcat(list, statement);
    if (tracing()) TraceLine(r, "stmtConcat").num(list).num(statement).end();
    return r;
}

// Replaces or fills an operand after the node exists. The test for a missing left operand in
// genOpNode is not repeated, so 0 is forwarded.
void BE::setLeft(int32_t node, int32_t operand) {
    natives().setLeft(node, operand);
    if (tracing()) TraceLine("setLeft").num(node).sym(operand).end();
}

void BE::setRight(int32_t node, int32_t operand) {
    natives().setRight(node, operand);
    if (tracing()) TraceLine("setRight").num(node).sym(operand).end();
}

// The path and its length are separate arguments, as in genSym, and are not compared.
void BE::beginCompilation(std::string_view sourcePath, int32_t length, int32_t zero,
                          int32_t debug) {
    natives().beginCompilation(sourcePath, length, zero, debug);
    if (tracing())
        TraceLine("beginCompilation").name(sourcePath).num(length).num(zero).num(debug).end();
}

void BE::beginUnit(int32_t unitSymbol) {
    natives().beginUnit(unitSymbol);
    if (tracing()) TraceLine("beginUnit").num(unitSymbol).end();
}

void BE::genFunction(int32_t procedure, int32_t body, int32_t firstLine, int32_t lastLine) {
    natives().genFunction(procedure, body, firstLine, lastLine);
    if (tracing())
        TraceLine("genFunction").sym(procedure).num(body).num(firstLine).num(lastLine).end();
}

// Ends the life of the registered names: the trace line has to be built before the registry is
// cleared, or its two symbols would lose their names.
void BE::endCompilation(int32_t unitSymbol, int32_t classType, int32_t superTable) {
    natives().endCompilation(unitSymbol, classType, superTable);
    if (tracing())
        TraceLine("endCompilation").sym(unitSymbol).num(classType).sym(superTable).end();
    // These three steps run whether or not tracing is on. After the clear, a handle prints without
    // a name until genSym enters it again, so handles of one compilation do not pick up names from
    // the one before.
    BackEndTrace::flush();
    SymbolNameRegistry::clear();
    VmtFileCheck::endCompilation();
}

void BE::makeMain(int32_t procedure) {
    natives().makeMain(procedure);
    if (tracing()) TraceLine("makeMain").sym(procedure).end();
}

void BE::makeRoot(int32_t symbol) {
    natives().makeRoot(symbol);
    if (tracing()) TraceLine("makeRoot").sym(symbol).end();
}

// Like makeMain and makeRoot, forwards its handles unchecked. The slot is a plain number in the
// trace, while the table shows its name if it is still registered.
void BE::makeImplemented(int32_t interfaceTable, int32_t firstSlot) {
    natives().makeImplemented(interfaceTable, firstSlot);
    if (tracing()) TraceLine("makeImplemented").sym(interfaceTable).num(firstSlot).end();
}

}  // namespace kavo
