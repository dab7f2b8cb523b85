// NativeLowering: the queue-D entry, one back-end compilation per top-level class, one function
// per method (with the class initialiser's prologue), and the shared handle helpers.
#include "NativeLowering.h"

#include "ArrayType.h"
#include "BE.h"
#include "BackEndKinds.h"
#include "BlockNode.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "Console.h"
#include "ExprStatementNode.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "LiteralNode.h"
#include "AssignNode.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "NativeTransformer.h"
#include "NodeStack.h"
#include "PrimitiveType.h"
#include "ReturnNode.h"
#include "Scope.h"
#include "SlotObject.h"
#include "Type.h"
#include "TypeTags.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace BackEndKinds;

// Turns each top-level class of a unit into one back-end compilation. lowerUnit sends class
// declarations through lowerStatement to lowerClass, which creates the unit, object type and
// symbols, lowers the methods one after another and closes the compilation. lowerMethod passes
// each finished body to genFunction, and classInitPrologue puts the initialisation code in front
// of the class initialiser's body. Contexts are derived on the way down, while back-end handles
// sit in slots on symbols and types and are reset after each class. The static fields are shared
// by all of this, so classes and methods must be lowered one at a time.
bool NativeLowering::prepared = false;
Type* NativeLowering::byteArrayType = nullptr;
// Methods already announced with addImportedSymbol in the current compilation. lowerClass empties
// the set, since each compilation needs its own announcements.
std::unordered_set<Symbol*> NativeLowering::importedProcs;
int NativeLowering::temporaries = 0;
NativeLowering::Names NativeLowering::names_{};

namespace {

const Options& options() {
    return CompilerContext::instance().options;
}

std::string text(const Symbol* s) {
    return Console::toBytes(s->toString());
}

bool isStatic(const Symbol* s) {
    return (s->flags & SymbolFlags::kStatic) != 0;
}

Name* intern(std::string_view s) {
    return Name::internByteArray(s);
}

// The tables of node kinds by operator and operand column (-1: no node kind).
constexpr int32_t kOperatorNodes[31][3] = {
    {106, -1, -1},   {105, -1, -1},  {108, 86, 114}, {109, 87, 115}, {110, 88, 116},
    {112, 90, 118},  {111, 89, 117}, {113, 91, 119}, {41, 68, -1},   {42, 69, -1},
    {40, 67, -1},    {43, 70, -1},   {44, 71, -1},   {44, 71, -1},   {35, 62, 92},
    {36, 63, 93},    {37, 64, 94},   {38, 65, 95},   {39, 66, 96},   {30, 61, 31},
    {51, 78, -1},    {52, 79, -1},   {50, 77, -1},   {53, 80, -1},   {54, 81, -1},
    {54, 81, -1},    {45, 72, 98},   {46, 73, 99},   {47, 74, 100},  {48, 75, 101},
    {49, 76, -1},
};
// Indexed by a row number, not by a tree tag. Rows 3 and 4 hold the same kinds as tag 56 in the
// table above, and row 1 has none.
constexpr int32_t kUnaryNodes[7][3] = {
    {57, 84, 97}, {-1, -1, -1}, {58, 85, -1}, {45, 72, 98},
    {45, 72, 98}, {55, 82, 103}, {56, 83, 104},
};

}  // namespace

// lowerClass uses the class symbol without a null test, so lowerUnit filters declarations through
// this first.
bool NativeLowering::isClassDeclaration(TreeNode* tree) {
    // Flattening leaves the declarations it replaced without a class symbol.
    if (tree->tag != TreeTags::kClassDecl) return false;
    Symbol* c = static_cast<ClassDeclNode*>(tree)->sym;
    return c != nullptr && c->kind == SymbolKinds::kClass;
}

// Must run before any lowering, because names_ holds null pointers until then. Interning gives
// equal names one object, which is why names can be compared by pointer.
void NativeLowering::initStatics() {
    Names& n = names_;
    n.javaAlloc = intern("java_alloc");
    n.allocArrayConstr = intern("java_alloc_array_constr");
    n.allocObjArrayConstr = intern("java_alloc_obj_array_constr");
    n.initClass = intern("init_class");
    n.initInterface = intern("init_interface");
    n.declareRoot = intern("declare_root");
    n.valueOf = intern("valueOf");
    n.concat = intern("concat");
    n.empty = intern("");
    n.initialized = intern("__initialized");
    n.thisName = intern("this");
    prepared = false;
    byteArrayType = nullptr;
    importedProcs.clear();
}

// importedProcs needs no reset here, because lowerClass clears it at the start of each class.
void NativeLowering::resetRun() {
    NativeTransformer::resetRun();
    prepared = false;
    byteArrayType = nullptr;
}

// The row is tag - 30: tag 56 in column 1 reads row 26 and gives 72, while tag 30 in column 1
// gives -1. The check comes first because an index outside the table would read foreign memory.
int32_t NativeLowering::operatorKind(int tag, int column) {
    CompilerUtil::check(tag >= 30 && tag <= 60 && column >= 0 && column <= 2);
    return kOperatorNodes[tag - 30][column];
}

// Row 2 gives 58 in column 0, 85 in column 1 and -1 in column 2, so a caller has to allow for a
// missing kind.
int32_t NativeLowering::unaryKind(int row, int column) {
    CompilerUtil::check(row >= 0 && row <= 6 && column >= 0 && column <= 2);
    return kUnaryNodes[row][column];
}

void NativeLowering::lowerCompilationUnit(CompilationUnitNode* unit) {
    if (!checkEntryPoints(unit)) return;
    // Class, method and locals are null and the unit is 0 here; lowerClass and lowerMethod fill
    // them in on derived contexts.
    LoweringContext context;
    lowerStatement(unit, 0, context);
}

// Several callers drop the result and call this for its effect, so that the symbol's slot is
// filled before they read it.
int32_t NativeLowering::symbolHandle(Symbol* symbol, const LoweringContext& context) {
    return NativeTransformer::transDefinition(symbol, context);
}

int32_t NativeLowering::typeHandle(Type* type, const LoweringContext& context) {
    return NativeTransformer::transType(type, context);
}

// Reads the slot without translating the symbol, so symbolHandle must have been called for it
// earlier in the same compilation.
int32_t NativeLowering::procedureOf(Symbol* symbol) {
    int32_t s = symbol->slot();
    if (symbol->kind == SymbolKinds::kMethod && !isStatic(symbol)) return BE::methodProc(s);
    return s;
}

void NativeLowering::lowerWarning(const std::string& text) {
    Console::println("warning: " + text);
}

int32_t NativeLowering::lineOfPosition(int position) {
    CompilerUtil::check(position > 0);
    return static_cast<int32_t>(static_cast<uint32_t>(position) >> 10);
}

int32_t NativeLowering::lineOf(const TreeNode* tree) {
    return lineOfPosition(tree->position);
}

// The table symbol is kept in the class symbol's vmtSymbol, so it is made and registered on the
// first request and just returned on later ones.
int32_t NativeLowering::vmtSymbolOf(Type* type, const LoweringContext& context) {
    ClassSymbol* c = type->typeSymbol;
    symbolHandle(c, context);
    // Compared with currentClass, not compiledClass; the two differ while an imported class is
    // being filled in.
    bool imported = c->type->tag == TypeTags::kClass && c != context.currentClass;
    if (c->vmtSymbol == 0) {
        int32_t table;
        if (imported) {
            // The symbol name is a dot followed by the unit name, so a unit named Foo gives
            // ".Foo".
            std::string name = "." + NativeTransformer::unitName(c)->str();
            table = BE::genSym(SY_VMT, 0x60, -1, 0, BE::typeOf(BE::VMT(typeHandle(c->type, context))),
                               0, nullptr, name, static_cast<int32_t>(name.size()));
            // An imported table is registered under its own class's unit symbol, whereas the
            // class's own table becomes a global of the current unit below.
            BE::addImportedSymbol(c->unitSymbol, table);
        } else {
            table = BE::VMT(typeHandle(c->type, context));
            BE::addGlobalSymbol(context.unit, table);
        }
        c->vmtSymbol = table;
    }
    CompilerUtil::check(BE::typeOf(c->vmtSymbol) != 0);
    return c->vmtSymbol;
}

// Expects an instance method, since methodProc is applied without the static test that procedureOf
// makes.
int32_t NativeLowering::importedProc(MethodSymbol* m, const LoweringContext& context) {
    symbolHandle(m, context);
    int32_t p = BE::methodProc(m->slot());
    // insert reports true on the first insertion alone, so a method called ten times is announced
    // once. Methods of the current class are ruled out before they reach the set.
    if (m->owner != context.currentClass && importedProcs.insert(m).second)
        BE::addImportedSymbol(static_cast<ClassSymbol*>(m->owner)->unitSymbol, p);
    return p;
}

int32_t NativeLowering::lowerUnit(TreeNode* tree, int32_t list, const LoweringContext& context) {
    // Runs for the first unit after initStatics or resetRun; later units find the trace open and
    // the byte array type made.
    if (!prepared) {
        prepared = true;
        BE::openTrace();
        byteArrayType = ArrayType::of(CompilerContext::instance().byteType);
    }
    for (TreeNode* def : static_cast<CompilationUnitNode*>(tree)->defs)
        if (isClassDeclaration(def)) lowerStatement(def, 0, context);
    // Classes add no statements to the surrounding list, so it goes back unchanged.
    return list;
}

// The order matters: the compilation is opened first, then come the unit, the object type and the
// member symbols, then the method bodies that refer to them, and last the tables and the main
// symbol that complete the class.
int32_t NativeLowering::lowerClass(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* decl = static_cast<ClassDeclNode*>(tree);
    auto* c = static_cast<ClassSymbol*>(decl->sym);
    std::string path = c->sourcePath != nullptr ? c->sourcePath->str() : std::string();
    BE::beginCompilation(path, static_cast<int32_t>(path.size()), 0, options().debugInfo ? 1 : 0);
    NativeTransformer::declarePrimitiveTypes();
    importedProcs.clear();
    LoweringContext c2 = context.withKind(LoweringContext::kClass);
    c2.compiledClass = c2.currentClass = c;
    c2.unit = NativeTransformer::transUnit(c->type);
    BE::beginUnit(c->unitSymbol);
    // Stored in the type's slot before the class symbol is translated; endCompilation reads the
    // same slot at the end.
    c->type->setSlot(BE::genObjectType(c2.unit, NativeTransformer::classKindFlags(c)));
    symbolHandle(c, c2);
    for (Symbol* member = c->members->elements(); member; member = member->nextInScope) {
        if (member->kind != SymbolKinds::kVariable && member->kind != SymbolKinds::kMethod)
            continue;
        // Slots are read directly here, so the members must have been translated by now. Static
        // members are registered by their slot and instance methods by their procedure; instance
        // fields get no global symbol.
        if (isStatic(member)) {
            BE::addGlobalSymbol(c2.unit, member->slot());
            if (member->kind == SymbolKinds::kVariable &&
                (member->type->tag == TypeTags::kClass || member->type->tag == TypeTags::kArray))
                BE::makeRoot(member->slot());
        } else if (member->kind == SymbolKinds::kMethod) {
            BE::addGlobalSymbol(c2.unit, procedureOf(member));
        }
    }
    for (TreeNode* m : decl->body->stats)
        if (m->tag == TreeTags::kMethodDecl) lowerStatement(m, 0, c2);
    if ((c->flags & SymbolFlags::kInterface) == 0) {
        // Pairs each interface with the first slot of its methods in this class; interfaces
        // themselves skip this step.
        InterfaceSlots table;
        NativeTransformer::addInterfaceFields(c, c2, table);
        for (const auto& [i, firstSlot] : table.entries())
            BE::makeImplemented(vmtSymbolOf(i->type, c2), firstSlot);
    }
    int32_t superTable = c->superclass != nullptr ? vmtSymbolOf(c->superclass->type, c2) : 0;
    // The class initialiser's procedure becomes the unit's main symbol, so a class without a
    // clinitSym cannot be compiled, even if its source has no static initialiser.
    CompilerUtil::check(decl->clinitSym != nullptr);
    BE::setMainSymbol(c2.unit, decl->clinitSym->slot());
    BE::endCompilation(c->unitSymbol, c->type->slot(), superTable);
    // The handles belong to the compilation just ended. Without this reset the next class would
    // find old values in the slots and take them for its own.
    SlotObject::resetAllSlots();
    return list;
}

// Receiver and parameters are pushed before the body is lowered, and the stack is emptied into the
// procedure type afterwards, when the variables met in the body are on it as well.
int32_t NativeLowering::lowerMethod(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* decl = static_cast<MethodDeclNode*>(tree);
    auto* m = static_cast<MethodSymbol*>(decl->sym);
    if (options().verbose) {
        std::string line = "transforming " + text(m);
        Console::println(line);
        if (options().printTree) BE::traceLine(line);
    }
    symbolHandle(m, context);
    // Lives in this frame and is reached through a pointer in the context, so neither c2 nor a
    // context derived from it may be kept after the return.
    NodeStack locals;
    temporaries = 0;
    LoweringContext c2 = context.withKind(LoweringContext::kMethod);
    c2.locals = &locals;
    c2.method = m;
    if (!isStatic(m)) {
        // The receiver has no declaration in the tree, so a parameter symbol named "this" is made
        // for it, typed as the owning class.
        auto* self = new VariableSymbol(NativeTransformer::kParameterFlag, names_.thisName,
                                        m->owner->type, m);
        c2.thisHandle = symbolHandle(self, c2);
        locals.push(self);
    } else {
        // A constructor needs a receiver to return, so a static one is rejected here.
        CompilerUtil::check(m->name != MethodSymbol::initName);
        c2.thisHandle = 0;
    }
    for (VarDeclNode* p : decl->params) locals.push(p->sym);
    int32_t body = lowerStatement(decl->body, 0, c2);
    int32_t line = lineOf(decl);
    if (m->name == MethodSymbol::initName) {
        // A constructor returns its receiver: the return statement appended to the body takes
        // thisHandle as its operand.
        body = BE::stmtConcat(
            body, BE::genStmtNode(NK_RETURN, 0, NativeTransformer::primitives().voidType,
                                  c2.thisHandle, 0, line));
    } else if (m->name == MethodSymbol::clinitName) {
        int position = decl->body != nullptr ? decl->body->position : decl->position;
        body = classInitPrologue(position, body, c2);
    }
    int32_t procedureType = BE::typeOf(procedureOf(m));
    // Popping reverses the order: an instance method with parameters a and b and a local c adds c,
    // b, a and then the receiver.
    while (locals.size() > 0)
        BE::addLocalSymbol(procedureType, symbolHandle(static_cast<Symbol*>(locals.pop()), c2));
    // Without a body both ends fall back to the declaration's line.
    int32_t start = line, end = line;
    if (decl->body != nullptr) {
        start = lineOf(decl->body);
        end = lineOfPosition(decl->body->endPos);
    }
    // A native method still gets its symbol, procedure type and parameters, but no function is
    // generated for it.
    if ((m->flags & SymbolFlags::kNative) == 0) BE::genFunction(procedureOf(m), body, start, end);
    if (options().verbose && options().printTree) BE::traceLine("transformed " + text(m));
    return list;
}

// Builds the code back to front by putting each part before the body. At run time the order is:
// the guard, which tests the flag, sets it and initialises imported classes; the root
// declarations; the runtime's class initialisation; and last the body passed in. A second call
// therefore returns before it reaches the later parts.
int32_t NativeLowering::classInitPrologue(int position, int32_t body,
                                          const LoweringContext& context) {
    CompilerContext& cx = CompilerContext::instance();
    ClassSymbol* current = context.currentClass;
    Type* voidType = cx.voidType;
    // Wraps a runtime routine and its argument cells in a call statement; the calls made this way
    // share one line number, that of position.
    auto callStatement = [&](Symbol* routine, int32_t args) {
        return BE::genStmtNode(NK_CALL, 0, NativeTransformer::primitives().voidType,
                               symbolHandle(routine, context), args, lineOfPosition(position));
    };
    // classInitCall: the runtime's initialisation of the class's (or interface's) table.
    bool isInterface = (current->flags & SymbolFlags::kInterface) != 0;
    Symbol* init = NameResolver::lookupMember(
        cx.runtimeClass, isInterface ? names_.initInterface : names_.initClass);
    CompilerUtil::check(init != nullptr && init->kind == SymbolKinds::kMethod);
    int32_t classInitCall = callStatement(init, argCell(vmtSymbolOf(current->type, context), 0));
    body = BE::stmtConcat(classInitCall, body);
    // declareRoots: every static reference field, newest first.
    int32_t roots = 0;
    for (Symbol* member = current->members->elements(); member; member = member->nextInScope) {
        // Type tags below kClass are skipped, which leaves the static fields that hold references.
        if (member->kind != SymbolKinds::kVariable || !isStatic(member) ||
            member->type->tag < TypeTags::kClass)
            continue;
        Symbol* declare = NameResolver::lookupMember(cx.runtimeClass, names_.declareRoot);
        CompilerUtil::check(declare != nullptr && declare->kind == SymbolKinds::kMethod);
        // The runtime receives the address of the field, not its current value, so the argument is
        // an address node typed as a pointer to void.
        int32_t address = BE::genOpNode(NK_ADR, 16, NativeTransformer::primitives().pointerToVoid,
                                        symbolHandle(member, context), 0);
        roots = BE::stmtConcat(roots, callStatement(declare, argCell(address, 0)));
    }
    body = BE::stmtConcat(roots, body);
    // initGuard: return when initialised, mark initialised, initialise the imported classes.
    auto* flag = new VariableSymbol(SymbolFlags::kPrivate | SymbolFlags::kStatic,
                                    names_.initialized, cx.booleanType, current);
    // The flag is registered by hand, because lowerClass went through the members before this
    // symbol existed.
    BE::addGlobalSymbol(context.unit, symbolHandle(flag, context));
    // Makes a new identifier node for each use, so the test and the assignment do not share one
    // tree.
    auto flagTree = [&] { return new IdentifierNode(position, names_.initialized, flag); };
    TreeNode* test = flagTree();
    test->type = cx.booleanType;
    auto* returnNow = new IfNode(position, TreeTags::kIf, test, new ReturnNode(position, nullptr),
                                 nullptr);
    TreeNode* target = flagTree();
    target->type = cx.booleanType;
    auto* trueValue =
        new LiteralNode(position, TreeTags::kIntLiteral, IntConstantType::of(TypeTags::kBoolean, 1));
    trueValue->type = trueValue->value;
    auto* setFlag = new ExprStatementNode(
        position, new AssignNode(position, TreeTags::kAssign, target, trueValue, cx.booleanType),
        cx.booleanType);
    int32_t guard = lowerStatement(returnNow, 0, context);
    // The flag is set before the imported classes are initialised. If A imports B and B imports A,
    // the call back into A finds the flag set and returns at once; with the calls first, the two
    // would call each other without end.
    guard = lowerStatement(setFlag, guard, context);
    std::vector<ClassSymbol*> imported = NativeTransformer::importedClasses();
    for (ClassSymbol* c : imported) {
        // The runtime class is left out, so no initialiser call is generated for it here.
        if (c == cx.runtimeClass) continue;
        // The call goes through a new static symbol with no parameters and a void result, so the
        // imported class's own initialiser need not be looked up.
        auto* clinit = new MethodSymbol(SymbolFlags::kPublic | SymbolFlags::kStatic,
                                        MethodSymbol::clinitName,
                                        MethodType::of({}, voidType, nullptr), c);
        auto* callee = new IdentifierNode(position, c->name, clinit);
        callee->type = clinit->type;
        auto* call = new ExprStatementNode(
            position, new MethodCallNode(position, callee, {}, voidType), voidType);
        guard = lowerStatement(call, guard, context);
    }
    return BE::stmtConcat(guard, body);
}

}  // namespace kavo
