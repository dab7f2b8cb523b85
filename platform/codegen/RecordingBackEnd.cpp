// RecordingBackEnd: per-class records of the stand-in code generator, its checks and answers.
#include "RecordingBackEnd.h"

#include <limits>

#include "BE.h"
#include "JavaInternalError.h"

namespace kavo {

namespace {

using What = RecordingBackEnd::What;

// Gives each kind of record its own bit, so that the set of kinds an operation accepts can be one
// mask, tested in take().
constexpr unsigned bit(What w) {
    return 1u << static_cast<unsigned>(w);
}

// No mask includes What::Constant, so a constant's handle is refused wherever a handle is checked.
// It gets into the tree only through value fields that are stored unchecked, such as that of
// genConstNode.
constexpr unsigned kSym = bit(What::Symbol);
constexpr unsigned kType = bit(What::Type);
constexpr unsigned kNode = bit(What::Node);
constexpr unsigned kList = bit(What::List);
constexpr unsigned kUnit = bit(What::Unit);
constexpr unsigned kAlt = bit(What::CaseAlt);
constexpr unsigned kLabel = bit(What::CaseLabel);
// What an expression or statement operand can be: a node, a symbol used as a value, a list.
constexpr unsigned kOperand = kSym | kNode | kList;
// Narrower than kOperand: a bare symbol is a value but cannot stand as a statement.
constexpr unsigned kStatement = kNode | kList;

// Words for fault messages and for describe(); the final return covers a value outside the enum.
const char* whatName(What w) {
    switch (w) {
        case What::Constant: return "constant";
        case What::Symbol: return "symbol";
        case What::Type: return "type";
        case What::Node: return "node";
        case What::List: return "statement list";
        case What::Unit: return "unit";
        case What::CaseAlt: return "case alternative";
        case What::CaseLabel: return "case label";
    }
    return "?";
}

// Entry numbers of the creating operations.
enum Entry : uint8_t {
    // Kept in Record::madeBy. describe() needs them because constant, case and handler nodes are
    // all What::Node and differ only in how their fields are to be read.
    eGenLong = 1, eGenDouble = 2, eGenSym = 3, eGenStringConst = 9, eGenOrdType = 12,
    eGenRealType = 13, eGenLStringType = 14, eGenVoidType = 15, eGenPointerType = 16,
    eGenArrayType = 17, eGenObjectType = 18, eVMT = 26,
    eGenProcedureType = 29, eGenUnit = 31, eGenConstNode = 36, eGenOpNode = 37,
    eGenFldNode = 38, eGenStmtNode = 39, eGenIfNode = 40, eGenLoopNode = 41, eGenCForNode = 42,
    eGenCaseNode = 43, eGenOnNode = 44, eGenCaseAlt = 45, eGenCaseLabel = 46, eStmtConcat = 49,
};

// The symbol kinds that operations here test for. Other kinds are accepted by genSym() as long as
// they are in range.
constexpr int32_t kSyMethod = 14, kSyUnit = 20, kSyVmt = 7, kSyType = 18, kSyLabel = 19;
// Symbol kinds run from 0 to 20 and node kinds from 22 to 202, both ends included; checkNodeKind()
// also leaves out 102.
constexpr int32_t kLastSymbolKind = 20, kFirstNodeKind = 22, kLastNodeKind = 202;
constexpr int32_t kNkLabel = 178;

}  // namespace

RecordingBackEnd::RecordingBackEnd() = default;

// One instance for the whole process, made on first use. Its handle counter therefore runs on from
// one class compilation to the next.
RecordingBackEnd& RecordingBackEnd::instance() {
    static RecordingBackEnd standIn;
    return standIn;
}

// Restarts the count, so 1 means the very next counted call. Zero or a negative number switches
// the failure off. Only calls that go through enter() count, which leaves out queries such as
// typeOf() and methodSlot().
void RecordingBackEnd::failAtCall(int64_t n) {
    failAt_ = n;
    calls_ = 0;
}

// Always throws. Callers rely on that and carry on after it as if the check had passed.
void RecordingBackEnd::fail(const char* operation, int32_t handle, const std::string& why) const {
    throw CodeGeneratorFault("code generator: BE." + std::string(operation) + ": handle " +
                             std::to_string(handle) + " " + why);
}

// Gate for the counted operations, run before they check any argument, so a call that is refused
// later still has its number.
void RecordingBackEnd::enter(const char* operation, bool outsideAllowed) {
    ++calls_;
    // Equality makes exactly one call fail, and calls after it go on normally. The exception type
    // differs from CodeGeneratorFault, which keeps a failure the test asked for apart from a
    // misuse.
    if (failAt_ > 0 && calls_ == failAt_)
        throw JavaInternalError("code generator: failing at call " + std::to_string(failAt_) +
                                " (BE." + operation + ") as the test asked");
    if (!open_ && !outsideAllowed)
        throw CodeGeneratorFault("code generator: BE." + std::string(operation) +
                                 " outside a class compilation");
}

// Issues the next handle and appends its record, keeping the rule that a record's index is its
// handle minus first_. Callers read what they need from older records beforehand and look them up
// again afterwards, so none depends on a reference surviving the growth of records_.
RecordingBackEnd::Record& RecordingBackEnd::make(What what, uint8_t madeBy, int32_t& handle) {
    // Stopping at the largest value, which is never issued, keeps the increment below from
    // overflowing.
    if (next_ == std::numeric_limits<int32_t>::max())
        throw CodeGeneratorFault("code generator: out of handles");
    handle = next_++;
    records_.emplace_back();
    Record& r = records_.back();
    r.what = what;
    r.madeBy = madeBy;
    return r;
}

// The lenient lookup: an unknown, finished or zero handle gives null instead of a fault, which is
// what describe() needs.
const RecordingBackEnd::Record* RecordingBackEnd::find(int32_t handle) const {
    if (!open_ || handle < first_ || handle >= next_) return nullptr;
    return &records_[static_cast<size_t>(handle - first_)];
}

// The strict lookup behind the operations. It checks that the handle is live and that its kind is
// in the mask, and throws if not. With optional set, handle 0 means "nothing there" and gives
// null, so such callers must allow for it.
RecordingBackEnd::Record* RecordingBackEnd::take(const char* operation, int32_t handle,
                                                 unsigned kinds, bool optional) {
    if (handle == 0) {
        if (optional) return nullptr;
        fail(operation, handle, "where a handle is needed");
    }
    // The order of the two tests picks the message. With first_ at 50 and next_ at 60, handle 60
    // was never issued, 49 belongs to a finished class, and 55 is record 5.
    if (handle < 0 || handle >= next_) fail(operation, handle, "was never issued");
    // The open_ test matters for queries that skip enter() and so have not been checked for
    // running outside a compilation.
    if (handle < first_ || !open_) fail(operation, handle, "belongs to a finished class compilation");
    Record& r = records_[static_cast<size_t>(handle - first_)];
    if ((bit(r.what) & kinds) == 0)
        fail(operation, handle, std::string("is a ") + whatName(r.what) + ", not taken here");
    return &r;
}

// Leaves optional at its default; the dereference counts on that default refusing handle 0.
RecordingBackEnd::Record& RecordingBackEnd::need(const char* operation, int32_t handle,
                                                 unsigned kinds) {
    return *take(operation, handle, kinds);
}

// All object types are What::Type records, so the mask alone would let pointers and arrays
// through; the second check narrows it.
RecordingBackEnd::Record& RecordingBackEnd::objectType(const char* operation, int32_t handle) {
    Record& r = need(operation, handle, kType);
    if (r.kind != kObject) fail(operation, handle, "is not an object type");
    return r;
}

void RecordingBackEnd::checkNodeKind(const char* operation, int32_t kind) {
    if (kind < kFirstNodeKind || kind > kLastNodeKind || kind == 102)
        throw CodeGeneratorFault("code generator: BE." + std::string(operation) +
                                 ": no node kind " + std::to_string(kind));
}

// Drops whatever an unfinished compilation left and closes it. Numbering goes on from next_, so
// old handles stay recognisable as old. The failure counter is left as it is, and
// beginCompilation() must come before anything else can be made.
void RecordingBackEnd::startBackEnd() {
    records_.clear();
    functions_.clear();
    first_ = next_;
    open_ = false;
}

int32_t RecordingBackEnd::genLong(int64_t value) {
    enter("genLong");
    int32_t h;
    make(What::Constant, eGenLong, h).longValue = value;
    return h;
}

int32_t RecordingBackEnd::genDouble(double value) {
    enter("genDouble");
    int32_t h;
    make(What::Constant, eGenDouble, h).doubleValue = value;
    return h;
}

// What value means depends on the kind: a unit symbol needs a unit handle and a method symbol
// needs another symbol. For other kinds it is stored without a check. The Symbol pointer is not
// used.
int32_t RecordingBackEnd::genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot,
                                 int32_t type, int32_t value, Symbol*, std::string_view name,
                                 int32_t nameLength) {
    const char* op = "genSym";
    enter(op);
    if (kind < 0 || kind > kLastSymbolKind)
        throw CodeGeneratorFault("code generator: BE.genSym: no symbol kind " +
                                 std::to_string(kind));
    // The length may be shorter than the view, in which case only that many bytes are kept:
    // "Hashtable" with 4 becomes "Hash".
    if (nameLength < 0 || static_cast<size_t>(nameLength) > name.size())
        throw CodeGeneratorFault("code generator: BE.genSym: name length " +
                                 std::to_string(nameLength) + " beyond its bytes");
    // The last argument makes type 0 acceptable for every kind except kSyType, which has to name a
    // type.
    take(op, type, kType, kind != kSyType);
    if (kind == kSyUnit) need(op, value, kUnit);
    if (kind == kSyMethod) need(op, value, kSym);
    int32_t h;
    Record& r = make(What::Symbol, eGenSym, h);
    r.kind = kind;
    r.flags = flags;
    r.level = level;
    r.slot = slot;
    r.type = type;
    r.value = value;
    r.name.assign(name.substr(0, static_cast<size_t>(nameLength)));
    return h;
}

// The three extra queries answer 0 for any handle. They skip enter(), so they neither count as
// calls nor need an open compilation.
int32_t RecordingBackEnd::extraQuery1(int32_t) {
    return 0;
}

// Imports are kept on the unit's symbol, while addUsedUnit() and addGlobalSymbol() write to the
// unit record itself.
void RecordingBackEnd::addImportedSymbol(int32_t unitSymbol, int32_t symbol) {
    const char* op = "addImportedSymbol";
    enter(op);
    Record& u = need(op, unitSymbol, kSym);
    if (u.kind != kSyUnit) fail(op, unitSymbol, "is not a unit symbol");
    need(op, symbol, kSym);
    u.items.push_back(symbol);
}

// For symbols and nodes this is the stored type, which may be 0 for a symbol made without one. It
// is a query and does not move the failure counter.
int32_t RecordingBackEnd::typeOf(int32_t handle) {
    Record& r = need("typeOf", handle, kSym | kNode | kType);
    if (r.what != What::Type) return r.type;
    // An object type stands for its own pointer target (see pointerTarget).
    if (r.kind != kObject) fail("typeOf", handle, "is a type other than an object type");
    return handle;
}

// Returns the slot given to genSym(). Any symbol is accepted, not just a method.
int32_t RecordingBackEnd::methodSlot(int32_t method) {
    return need("methodSlot", method, kSym).slot;
}

// For a method symbol this is the handle genSym() checked to be a symbol; for other kinds it is
// whatever value they were made with.
int32_t RecordingBackEnd::methodProc(int32_t symbol) {
    return need("methodProc", symbol, kSym).value;
}

// Makes a symbol that shares the type of the given table symbol and remembers the table in value.
// The bytes go in name, cut to count, so zero bytes within them are kept.
int32_t RecordingBackEnd::genStringConst(int32_t arrayTable, std::string_view bytes,
                                         int32_t count) {
    const char* op = "genStringConst";
    enter(op);
    Record& table = need(op, arrayTable, kSym);
    if (count < 0 || static_cast<size_t>(count) > bytes.size())
        throw CodeGeneratorFault("code generator: BE.genStringConst: count " +
                                 std::to_string(count) + " beyond its bytes");
    // Read before make() adds a record, so that table is not used afterwards.
    int32_t type = table.type;
    int32_t h;
    Record& r = make(What::Symbol, eGenStringConst, h);
    r.kind = 8;  // SY_STRUCTCONST
    r.type = type;
    r.value = arrayTable;
    r.name.assign(bytes.substr(0, static_cast<size_t>(count)));
    return h;
}

// A type can be bound only once; a second call faults even with the same symbol. Zero in
// boundSymbol means unbound, and typeSymbol() returns it as such.
void RecordingBackEnd::setSymbol(int32_t type, int32_t symbol) {
    const char* op = "setSymbol";
    enter(op);
    Record& t = need(op, type, kType);
    need(op, symbol, kSym);
    if (t.boundSymbol != 0) fail(op, type, "is bound already");
    t.boundSymbol = symbol;
}

int32_t RecordingBackEnd::typeSymbol(int32_t type) {
    return need("typeSymbol", type, kType).boundSymbol;
}

// The bounds have no fields of their own: the minimum goes in value and the maximum in
// operands[1]. That operand is thus a plain number, while operands[0] is the base type's handle or
// 0.
int32_t RecordingBackEnd::genOrdType(int32_t kind, int32_t size, int32_t base, int32_t minimum,
                                     int32_t maximum, int32_t code) {
    const char* op = "genOrdType";
    enter(op);
    take(op, base, kType, true);
    int32_t h;
    Record& r = make(What::Type, eGenOrdType, h);
    r.kind = kOrdinal;
    r.flags = kind;
    r.slot = code;
    r.size = size;
    r.value = minimum;
    r.operands[0] = base;
    r.operands[1] = maximum;
    return h;
}

// The precision is kept in flags.
int32_t RecordingBackEnd::genRealType(int32_t size, int32_t precision) {
    enter("genRealType");
    int32_t h;
    Record& r = make(What::Type, eGenRealType, h);
    r.kind = kReal;
    r.size = size;
    r.flags = precision;
    return h;
}

int32_t RecordingBackEnd::genLStringType() {
    enter("genLStringType");
    int32_t h;
    make(What::Type, eGenLStringType, h).kind = kLongString;
    return h;
}

int32_t RecordingBackEnd::genVoidType() {
    enter("genVoidType");
    int32_t h;
    Record& r = make(What::Type, eGenVoidType, h);
    // Set outright, so that a void type has no size whatever a new record starts with.
    r.kind = kVoid;
    r.size = 0;
    return h;
}

// The target must exist already, so a type that refers to itself cannot be made in one step
// through this call.
int32_t RecordingBackEnd::genPointerType(int32_t target) {
    const char* op = "genPointerType";
    enter(op);
    need(op, target, kType);
    int32_t h;
    Record& r = make(What::Type, eGenPointerType, h);
    r.kind = kPointer;
    r.operands[0] = target;
    return h;
}

// The byte size is taken as given and not worked out from the element type.
int32_t RecordingBackEnd::genArrayType(int32_t byteSize, int32_t indexType, int32_t elementType) {
    const char* op = "genArrayType";
    enter(op);
    need(op, indexType, kType);
    need(op, elementType, kType);
    int32_t h;
    Record& r = make(What::Type, eGenArrayType, h);
    r.kind = kArray;
    r.size = byteSize;
    r.operands[0] = indexType;
    r.operands[1] = elementType;
    return h;
}

// Keeps the unit in operands[0] and leaves operands[2] for setAncestor(). The size is left at the
// record's starting value, on which newAdr() builds the layout.
int32_t RecordingBackEnd::genObjectType(int32_t unit, int32_t flags) {
    const char* op = "genObjectType";
    enter(op);
    need(op, unit, kUnit);
    int32_t h;
    Record& r = make(What::Type, eGenObjectType, h);
    r.kind = kObject;
    r.flags = flags;
    r.operands[0] = unit;
    return h;
}

// Links the ancestor and, for a type still untouched, copies its slot count and size. After an
// ancestor with 5 slots and 20 bytes, the next new slot is 6 and the next field starts at 20. Call
// it before newSlot() and newAdr(); later growth of the ancestor is not passed on.
void RecordingBackEnd::setAncestor(int32_t type, int32_t ancestor) {
    const char* op = "setAncestor";
    enter(op);
    Record& a = objectType(op, ancestor);
    int32_t slots = a.slotCount, size = a.size;
    Record& t = objectType(op, type);
    t.operands[2] = ancestor;
    // A type without slots and fields of its own yet continues its ancestor's table and layout.
    if (t.slotCount == 0 && t.size == 4) {
        t.slotCount = slots;
        t.size = size;
    }
}

// Only notes the symbol, in call order. Room for the field is a separate matter, reserved through
// newAdr().
void RecordingBackEnd::addField(int32_t type, int32_t symbol) {
    const char* op = "addField";
    enter(op);
    need(op, symbol, kSym);
    objectType(op, type).items.push_back(symbol);
}

// Only an object type passes, whatever the parameter's name suggests. The answer fits typeOf(),
// which also returns an object type as itself.
int32_t RecordingBackEnd::pointerTarget(int32_t arrayType) {
    // The object type itself: a query makes no handle the trace would not show.
    objectType("pointerTarget", arrayType);
    return arrayType;
}

int32_t RecordingBackEnd::extraQuery2(int32_t) {
    return 0;
}

// Counts up before answering, so the returned number is also the new total: a type that took over
// 5 slots answers 6.
int32_t RecordingBackEnd::newSlot(int32_t type) {
    const char* op = "newSlot";
    enter(op);
    return ++objectType(op, type).slotCount;
}

// Aligns to the field's own size, but to no more than 4. At size 5, a 4-byte field goes to (5 + 3)
// / 4 * 4 = 8 and the size becomes 12; a 2-byte field goes to 6. An 8-byte field is aligned to 4
// only.
int32_t RecordingBackEnd::newAdr(int32_t type, int32_t size) {
    const char* op = "newAdr";
    enter(op);
    Record& t = objectType(op, type);
    if (size <= 0) throw CodeGeneratorFault("code generator: BE.newAdr: size " + std::to_string(size));
    int32_t align = size < 4 ? size : 4;
    int32_t offset = (t.size + align - 1) / align * align;
    t.size = offset + size;
    return offset;
}

// Marks the type and makes no symbol. VMT() does not look at the mark, so the two calls do not
// depend on each other.
void RecordingBackEnd::addVMT(int32_t type) {
    const char* op = "addVMT";
    enter(op);
    objectType(op, type).completed = true;
}

// Makes the table symbol on the first call and returns the same handle from then on. Its name is a
// dot and the type's symbol name as bound at that moment, so a type bound later keeps the bare
// dot.
int32_t RecordingBackEnd::VMT(int32_t type) {
    const char* op = "VMT";
    enter(op);
    Record& t = objectType(op, type);
    if (t.table != 0) return t.table;
    std::string name = t.boundSymbol != 0 ? records_[t.boundSymbol - first_].name : "";
    int32_t h;
    Record& r = make(What::Symbol, eVMT, h);
    r.kind = kSyVmt;
    r.type = type;
    r.name = "." + name;
    // Looks the type up again by handle instead of using t, because make() has added to records_
    // since t was taken.
    records_[static_cast<size_t>(type - first_)].table = h;
    return h;
}

// The size so far, with no rounding at the end; a later newAdr() raises it.
int32_t RecordingBackEnd::instanceSize(int32_t type) {
    const char* op = "instanceSize";
    enter(op);
    return objectType(op, type).size;
}

int32_t RecordingBackEnd::extraQuery3(int32_t) {
    return 0;
}

// The second parameter is ignored. Symbols are attached to the type afterwards through
// addLocalSymbol().
int32_t RecordingBackEnd::genProcedureType(int32_t resultType, int32_t, int32_t flags) {
    const char* op = "genProcedureType";
    enter(op);
    need(op, resultType, kType);
    int32_t h;
    Record& r = make(What::Type, eGenProcedureType, h);
    r.kind = kProcedure;
    r.flags = flags;
    r.operands[0] = resultType;
    return h;
}

// Hands the same symbol back, so a call can be used in place of the symbol itself.
int32_t RecordingBackEnd::addLocalSymbol(int32_t procedureType, int32_t symbol) {
    const char* op = "addLocalSymbol";
    enter(op);
    need(op, symbol, kSym);
    Record& p = need(op, procedureType, kType);
    if (p.kind != kProcedure) fail(op, procedureType, "is not a procedure type");
    p.items.push_back(symbol);
    return symbol;
}

// A unit and its symbol refer to each other, which fixes the order: make the unit, make a unit
// symbol with the unit as its value, then join them with setUnitSymbol().
int32_t RecordingBackEnd::genUnit() {
    enter("genUnit");
    int32_t h;
    make(What::Unit, eGenUnit, h);
    return h;
}

// Replaces an earlier symbol without complaint, unlike setSymbol() for types, and returns the unit
// for further use.
int32_t RecordingBackEnd::setUnitSymbol(int32_t unit, int32_t symbol) {
    const char* op = "setUnitSymbol";
    enter(op);
    Record& s = need(op, symbol, kSym);
    if (s.kind != kSyUnit) fail(op, symbol, "is not a unit symbol");
    need(op, unit, kUnit).boundSymbol = symbol;
    return unit;
}

// Used units share one list with the symbols of addGlobalSymbol(), in call order; only the kind of
// each symbol tells them apart.
void RecordingBackEnd::addUsedUnit(int32_t unit, int32_t unitSymbol) {
    const char* op = "addUsedUnit";
    enter(op);
    Record& s = need(op, unitSymbol, kSym);
    if (s.kind != kSyUnit) fail(op, unitSymbol, "is not a unit symbol");
    need(op, unit, kUnit).items.push_back(unitSymbol);
}

void RecordingBackEnd::addGlobalSymbol(int32_t unit, int32_t symbol) {
    const char* op = "addGlobalSymbol";
    enter(op);
    need(op, symbol, kSym);
    need(op, unit, kUnit).items.push_back(symbol);
}

// The main symbol's handle is kept in the unit's slot field, and a later call replaces it.
void RecordingBackEnd::setMainSymbol(int32_t unit, int32_t symbol) {
    const char* op = "setMainSymbol";
    enter(op);
    need(op, symbol, kSym);
    need(op, unit, kUnit).slot = symbol;
}

// The value is stored as it comes, without a handle check, and describe() prints it as a number.
int32_t RecordingBackEnd::genConstNode(int32_t kind, int32_t flags, int32_t type, int32_t value) {
    const char* op = "genConstNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    int32_t h;
    Record& r = make(What::Node, eGenConstNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.value = value;
    return h;
}

// Either operand may be 0, so one call serves for nodes with two, one or no operands. The type is
// needed in each case.
int32_t RecordingBackEnd::genOpNode(int32_t kind, int32_t flags, int32_t type, int32_t left,
                                    int32_t right) {
    const char* op = "genOpNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    take(op, left, kOperand, true);
    take(op, right, kOperand, true);
    int32_t h;
    Record& r = make(What::Node, eGenOpNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.operands[0] = left;
    r.operands[1] = right;
    return h;
}

// The base is required and the index may be left out. The offset and the scale are plain numbers,
// kept in value and slot.
int32_t RecordingBackEnd::genFldNode(int32_t kind, int32_t flags, int32_t type, int32_t offset,
                                     int32_t base, int32_t index, int32_t scale) {
    const char* op = "genFldNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    need(op, base, kOperand);
    take(op, index, kOperand, true);
    int32_t h;
    Record& r = make(What::Node, eGenFldNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.value = offset;
    r.slot = scale;
    r.operands[0] = base;
    r.operands[1] = index;
    return h;
}

// The source line goes in level, as it does for the other statement nodes below.
int32_t RecordingBackEnd::genStmtNode(int32_t kind, int32_t flags, int32_t type, int32_t left,
                                      int32_t right, int32_t line) {
    const char* op = "genStmtNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    take(op, left, kOperand, true);
    take(op, right, kOperand, true);
    int32_t h;
    Record& r = make(What::Node, eGenStmtNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.level = line;
    r.operands[0] = left;
    r.operands[1] = right;
    return h;
}

// The condition must be a node, so a bare symbol is refused here although genOpNode() would take
// it. Both branches may be 0.
int32_t RecordingBackEnd::genIfNode(int32_t kind, int32_t flags, int32_t type, int32_t condition,
                                    int32_t thenPart, int32_t line, int32_t elsePart) {
    const char* op = "genIfNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    need(op, condition, kNode);
    take(op, thenPart, kStatement, true);
    take(op, elsePart, kStatement, true);
    int32_t h;
    Record& r = make(What::Node, eGenIfNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.level = line;
    r.operands[0] = condition;
    r.operands[1] = thenPart;
    r.operands[2] = elsePart;
    return h;
}

// The condition may be 0, and so may the body, which lets a loop be made before its body is known.
int32_t RecordingBackEnd::genLoopNode(int32_t kind, int32_t flags, int32_t type,
                                      int32_t condition, int32_t body, int32_t line) {
    const char* op = "genLoopNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    take(op, condition, kNode, true);
    take(op, body, kStatement, true);
    int32_t h;
    Record& r = make(What::Node, eGenLoopNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.level = line;
    r.operands[0] = condition;
    r.operands[1] = body;
    // A loop without a body counts as unfinished. setRight() can supply it later, because it
    // writes operands[1], where the body is kept, and sets this mark.
    r.completed = body != 0;
    return h;
}

// Like genLoopNode(), with the update part in operands[2]. Filling in a late body through
// setRight() leaves the update alone.
int32_t RecordingBackEnd::genCForNode(int32_t kind, int32_t flags, int32_t type,
                                      int32_t condition, int32_t body, int32_t update,
                                      int32_t line) {
    const char* op = "genCForNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    take(op, condition, kNode, true);
    take(op, body, kStatement, true);
    take(op, update, kStatement, true);
    int32_t h;
    Record& r = make(What::Node, eGenCForNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.level = line;
    r.operands[0] = condition;
    r.operands[1] = body;
    r.operands[2] = update;
    r.completed = body != 0;
    return h;
}

// The labels and alternatives are the newest elements of chains built by genCaseLabel() and
// genCaseAlt(), so those are made before this node. The default target may be a node, a symbol or
// 0.
int32_t RecordingBackEnd::genCaseNode(int32_t kind, int32_t flags, int32_t type,
                                      int32_t selector, int32_t defaultTarget, int32_t line,
                                      int32_t labels, int32_t alternatives, int32_t body) {
    const char* op = "genCaseNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    need(op, selector, kOperand);
    take(op, defaultTarget, kNode | kSym, true);
    take(op, labels, kLabel, true);
    take(op, alternatives, kAlt, true);
    take(op, body, kStatement, true);
    int32_t h;
    Record& r = make(What::Node, eGenCaseNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.level = line;
    r.operands[0] = selector;
    r.operands[1] = defaultTarget;
    r.operands[2] = labels;
    r.operands[3] = alternatives;
    r.operands[4] = body;
    return h;
}

// Handlers are chained through nextHandler, so the later one must be made first; 0 ends the chain.
// The exception type and variable are required, while the body may be empty.
int32_t RecordingBackEnd::genOnNode(int32_t kind, int32_t flags, int32_t type, int32_t body,
                                    int32_t nextHandler, int32_t line, int32_t exceptionType,
                                    int32_t exceptionVariable) {
    const char* op = "genOnNode";
    enter(op);
    checkNodeKind(op, kind);
    need(op, type, kType);
    take(op, body, kStatement, true);
    take(op, nextHandler, kNode, true);
    need(op, exceptionType, kType);
    need(op, exceptionVariable, kSym);
    int32_t h;
    Record& r = make(What::Node, eGenOnNode, h);
    r.kind = kind;
    r.flags = flags;
    r.type = type;
    r.level = line;
    r.operands[0] = body;
    r.operands[1] = nextHandler;
    r.operands[2] = exceptionType;
    r.operands[3] = exceptionVariable;
    return h;
}

// Each alternative points back to the one before it, and 0 starts a chain. The handle to keep is
// therefore the latest, and walking from it gives the alternatives in reverse order.
int32_t RecordingBackEnd::genCaseAlt(int32_t previous, int32_t target, int32_t label) {
    const char* op = "genCaseAlt";
    enter(op);
    take(op, previous, kAlt, true);
    need(op, target, kNode);
    need(op, label, kSym);
    int32_t h;
    Record& r = make(What::CaseAlt, eGenCaseAlt, h);
    r.operands[0] = target;
    r.operands[1] = label;
    r.operands[2] = previous;
    return h;
}

// low and high are stored unchecked in the first two operands, and only the last two are handles.
// The alternative must exist before any label that leads to it.
int32_t RecordingBackEnd::genCaseLabel(int32_t previous, int32_t low, int32_t high,
                                       int32_t alternative) {
    const char* op = "genCaseLabel";
    enter(op);
    take(op, previous, kLabel, true);
    need(op, alternative, kAlt);
    int32_t h;
    Record& r = make(What::CaseLabel, eGenCaseLabel, h);
    r.operands[0] = low;
    r.operands[1] = high;
    r.operands[2] = alternative;
    r.operands[3] = previous;
    return h;
}

// Ties a label symbol to its statement once that exists. Until then the symbol alone can stand for
// the place, so a forward jump can name it.
void RecordingBackEnd::setLabel(int32_t label, int32_t statement) {
    const char* op = "setLabel";
    enter(op);
    Record& l = need(op, label, kSym);
    if (l.kind != kSyLabel) fail(op, label, "is not a label symbol");
    Record& s = need(op, statement, kNode);
    if (s.kind != kNkLabel) fail(op, statement, "is not a label statement");
    l.value = statement;
    l.completed = true;
}

// Counts a use in slot, on whichever of the two was named; the symbol and its statement keep
// separate counts. A symbol's count goes on from the slot it was made with.
void RecordingBackEnd::refLabel(int32_t label) {
    const char* op = "refLabel";
    enter(op);
    Record& l = need(op, label, kSym | kNode);
    if (l.what == What::Symbol ? l.kind != kSyLabel : l.kind != kNkLabel)
        fail(op, label, "is neither a label symbol nor a label statement");
    ++l.slot;
}

// Joins two statement sequences and returns the handle to go on with, which may be new, so callers
// must use the result. An existing list on the left is extended in place, and with both arguments
// 0 the answer is 0.
int32_t RecordingBackEnd::stmtConcat(int32_t list, int32_t statement) {
    const char* op = "stmtConcat";
    enter(op);
    Record* l = take(op, list, kStatement, true);
    Record* s = take(op, statement, kStatement, true);
    if (s == nullptr) return list;
    // The left node itself must not change, so a list is made around it: node 7 followed by the
    // list {8, 9} gives a new {7, 8, 9}, and the list on the right stays as it was.
    if (l != nullptr && l->what != What::List) {
        // A statement in front of a list (or another statement): a new list of both.
        std::vector<int32_t> items{list};
        if (s->what == What::List)
            items.insert(items.end(), s->items.begin(), s->items.end());
        else
            items.push_back(statement);
        int32_t fresh;
        make(What::List, eStmtConcat, fresh).items = std::move(items);
        return fresh;
    }
    // The right-hand list is returned as it is, not copied, so later additions to the result show
    // in it too. This test has to come before the next one, which would wrap the list in another.
    if (l == nullptr && s->what == What::List) return statement;
    if (l == nullptr) {
        // make() writes the fresh handle into the list parameter, which is why returning list is
        // right.
        Record& fresh = make(What::List, eStmtConcat, list);
        fresh.items.push_back(statement);
        return list;
    }
    // Only lists reach this point. Two equal nodes were joined above and simply appear twice.
    if (list == statement) fail(op, statement, "is the list itself");
    if (s->what == What::List) {
        // The items are copied out first, so the source list keeps its contents after the join.
        std::vector<int32_t> joined = s->items;
        Record& target = records_[static_cast<size_t>(list - first_)];
        target.items.insert(target.items.end(), joined.begin(), joined.end());
    } else {
        l->items.push_back(statement);
    }
    return list;
}

// Replaces the operand, with 0 clearing it. It does not mark the node completed, as setRight()
// does.
void RecordingBackEnd::setLeft(int32_t node, int32_t operand) {
    const char* op = "setLeft";
    enter(op);
    take(op, operand, kOperand, true);
    need(op, node, kNode).operands[0] = operand;
}

// Marks the node completed even when the operand is 0, so an empty loop body can be stated on
// purpose.
void RecordingBackEnd::setRight(int32_t node, int32_t operand) {
    const char* op = "setRight";
    enter(op);
    take(op, operand, kOperand, true);
    Record& n = need(op, node, kNode);
    n.operands[1] = operand;
    n.completed = true;
}

// The one operation that enter() lets through outside a compilation. It starts with no records,
// but handles go on counting, so one kept from the previous class is reported as finished and not
// mistaken for a new one. The arguments are not used.
void RecordingBackEnd::beginCompilation(std::string_view, int32_t, int32_t, int32_t) {
    enter("beginCompilation", true);
    // Thrown before anything is cleared, so the compilation already open keeps its records.
    if (open_)
        throw CodeGeneratorFault(
            "code generator: BE.beginCompilation inside an unfinished class compilation");
    records_.clear();
    functions_.clear();
    first_ = next_;
    open_ = true;
}

// Checks the symbol and records nothing.
void RecordingBackEnd::beginUnit(int32_t unitSymbol) {
    const char* op = "beginUnit";
    enter(op);
    Record& s = need(op, unitSymbol, kSym);
    if (s.kind != kSyUnit) fail(op, unitSymbol, "is not a unit symbol");
}

// Notes a procedure's body and its lines. Only operands[0] is a handle; the next two are line
// numbers. A repeated call for one procedure replaces these but adds another pair to functions_.
void RecordingBackEnd::genFunction(int32_t procedure, int32_t body, int32_t firstLine,
                                   int32_t lastLine) {
    const char* op = "genFunction";
    enter(op);
    Record& p = need(op, procedure, kSym);
    if (p.kind != 9 && p.kind != 11) fail(op, procedure, "is not a procedure symbol");
    take(op, body, kStatement, true);
    p.operands[0] = body;
    p.operands[1] = firstLine;
    p.operands[2] = lastLine;
    functions_.emplace_back(procedure, body);
    // Called after the record is complete, while the handles are live, so the callback can pass
    // both to describe().
    if (onFunction) onFunction(*this, procedure, body);
}

// Ends the class and forgets its records. If a check or the callback throws, the compilation stays
// open, and startBackEnd() is the way to clear it before the next begin.
void RecordingBackEnd::endCompilation(int32_t unitSymbol, int32_t classType, int32_t superTable) {
    const char* op = "endCompilation";
    enter(op);
    Record& u = need(op, unitSymbol, kSym);
    if (u.kind != kSyUnit) fail(op, unitSymbol, "is not a unit symbol");
    objectType(op, classType);
    take(op, superTable, kSym, true);
    // Must run before the clearing below, since it is the last moment at which the class's handles
    // can be looked up.
    if (onEndCompilation) onEndCompilation(*this);
    records_.clear();
    functions_.clear();
    first_ = next_;
    open_ = false;
}

// This and the next two operations only check that they were given a live symbol; nothing is kept.
void RecordingBackEnd::makeMain(int32_t procedure) {
    const char* op = "makeMain";
    enter(op);
    need(op, procedure, kSym);
}

void RecordingBackEnd::makeRoot(int32_t symbol) {
    const char* op = "makeRoot";
    enter(op);
    need(op, symbol, kSym);
}

void RecordingBackEnd::makeImplemented(int32_t interfaceTable, int32_t) {
    const char* op = "makeImplemented";
    enter(op);
    need(op, interfaceTable, kSym);
}

// Text form of a tree for tests to compare. It never faults on a bad handle, so it can be used on
// a half-built tree.
std::string RecordingBackEnd::describe(int32_t handle) const {
    std::string out;
    describe(handle, out, 0);
    return out;
}

void RecordingBackEnd::describe(int32_t handle, std::string& out, int depth) const {
    const Record* r = find(handle);
    if (r == nullptr) {
        // Zero prints as a dash, and a handle that is not live prints as its number, such as #12.
        out += handle == 0 ? "-" : "#" + std::to_string(handle);
        return;
    }
    // setLeft() and setRight() can make a node its own descendant. The limit stops such a cycle
    // from recursing without end.
    if (depth > 200) {
        out += "...";
        return;
    }
    switch (r->what) {
        // Symbols are leaves: a label's statement or a method's procedure is not followed. Without
        // a name, the handle stands in, such as $12.
        case What::Symbol:
            out += r->name.empty() ? "$" + std::to_string(handle) : r->name;
            return;
        case What::List:
            out += "{";
            for (size_t i = 0; i < r->items.size(); ++i) {
                if (i > 0) out += "; ";
                describe(r->items[i], out, depth + 1);
            }
            out += "}";
            return;
        case What::Node: {
            out += BE::kindName(r->kind);
            // The value is a number and not an operand, so it is printed directly.
            if (r->madeBy == eGenConstNode) {
                out += "(" + std::to_string(r->value) + ")";
                return;
            }
            out += "(";
            // Case nodes use all five operands. For handler nodes the exception type and variable
            // are left out. The rest print three, with a dash for each that is 0, so an operation
            // on x alone ends in (x, -, -).
            int count = r->madeBy == eGenCaseNode ? 5 : r->madeBy == eGenOnNode ? 2 : 3;
            for (int i = 0; i < count; ++i) {
                if (i > 0) out += ", ";
                describe(r->operands[i], out, depth + 1);
            }
            out += ")";
            return;
        }
        // Constants, types, units, case alternatives and case labels print as kind and handle
        // only, so the chains under a case node show just their newest element.
        default:
            out += whatName(r->what) + std::string("#") + std::to_string(handle);
            return;
    }
}

}  // namespace kavo
