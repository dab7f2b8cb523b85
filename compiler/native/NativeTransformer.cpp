// NativeTransformer: primitive types, object types with ancestors and fields, method slots and
// procedures, unit symbols, imported definitions and constants.
#include "NativeTransformer.h"

#include <algorithm>
#include <string>

#include "BE.h"
#include "BackEndKinds.h"
#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Console.h"
#include "JavaInternalError.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "NameResolver.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "TypeTags.h"
#include "VariableSymbol.h"
#include "VmtFileCheck.h"

namespace kavo {

using namespace BackEndKinds;
using namespace TypeTags;

// Turns a class's types, fields, methods and constants into back-end handles on demand and keeps
// each handle in the slot of its type or symbol, so a later request returns at once. transType and
// transDefinition are the two entry points and call each other: the object type comes first, then
// the class symbol, then fillInClass for ancestors and members. Slots are set before anything that
// may refer back is translated, which ends the recursion. The context's current class decides
// whether a symbol is treated as an import. declarePrimitiveTypes has to run before transType,
// which reads its handles.
NativeTransformer::PrimitiveHandles NativeTransformer::handles;
int32_t NativeTransformer::typecodes[8] = {};
std::vector<ClassSymbol*> NativeTransformer::imported;
VariableSymbol* NativeTransformer::elements = nullptr;

namespace {

const Options& options() {
    return CompilerContext::instance().options;
}

bool verboseTrace() {
    return options().verbose && options().printTree;
}

std::string text(const Symbol* s) {
    return Console::toBytes(s->toString());
}

bool isInterface(const Symbol* s) {
    return (s->flags & SymbolFlags::kInterface) != 0;
}

bool isStatic(const Symbol* s) {
    return (s->flags & SymbolFlags::kStatic) != 0;
}

// A constant type other than a string constant.
bool isValueConstant(const Type* t) {
    // String constants are excluded because transField gives them storage like other references,
    // not an SY_CONST value.
    return t->isPrimitive() && t->slotKind() != SlotKind::kStringConstant;
}

}  // namespace

std::unordered_map<const ClassSymbol*, NativeTransformer::MemberList>
    NativeTransformer::memberLists;
// A null value is an answer too: the method is known to override nothing.
std::unordered_map<const MethodSymbol*, Symbol*> NativeTransformer::overriddenMethods;
std::vector<Name*> NativeTransformer::parameterNames;
Name* NativeTransformer::thisParameter = nullptr;

void NativeTransformer::resetRun() {
    // The symbols of the run before are gone: its tables are dropped with their memory.
    std::unordered_map<const ClassSymbol*, MemberList>().swap(memberLists);
    std::unordered_map<const MethodSymbol*, Symbol*>().swap(overriddenMethods);
    std::vector<Name*>().swap(parameterNames);
    thisParameter = nullptr;
}

// The members of a class in the order they were entered (the scope lists the newest first).
std::shared_ptr<const std::vector<Symbol*>> NativeTransformer::membersInEntryOrder(
    ClassSymbol* c) {
    Symbol* newest = c->members != nullptr ? c->members->elements() : nullptr;
    MemberList& known = memberLists[c];
    // The newest entry serves as the version of the scope: once another member is entered it
    // differs, and the list is built again. The shared pointer keeps a list alive for a caller
    // that holds it while the cache takes a new one.
    if (known.members != nullptr && known.newest == newest) return known.members;
    auto members = std::make_shared<std::vector<Symbol*>>();
    // A nested class stays visible in its outer class under its simple name (an alias entry,
    // also read from a class file's inner-class records): a name, not a member of the type.
    for (Symbol* e = newest; e; e = e->nextInScope)
        if (e->kind != SymbolKinds::kAlias) members->push_back(e);
    std::reverse(members->begin(), members->end());
    known.newest = newest;
    known.members = members;
    return members;
}

Symbol* NativeTransformer::overriddenMethod(MethodSymbol* m) {
    // try_emplace stores null first, so a method that overrides nothing is also searched for just
    // once per run.
    auto [it, added] = overriddenMethods.try_emplace(m, nullptr);
    if (added) it->second = m->findOverridden();
    return it->second;
}

Name* NativeTransformer::parameterName(size_t index) {
    // Tested first because kThisParameter is the largest size_t, which the loop below could never
    // reach.
    if (index == kThisParameter) {
        if (thisParameter == nullptr) thisParameter = Name::internByteArray("this");
        return thisParameter;
    }
    // Fills the gap up to the index: asking for 2 on an empty list makes p0, p1 and p2.
    while (parameterNames.size() <= index)
        parameterNames.push_back(
            Name::internByteArray("p" + std::to_string(parameterNames.size())));
    return parameterNames[index];
}

bool InterfaceSlots::contains(const ClassSymbol* i) const {
    for (const auto& e : entries_)
        if (e.first == i) return true;
    return false;
}

void InterfaceSlots::enterIfAbsent(ClassSymbol* i, int32_t firstSlot) {
    // The first slot entered for an interface stays; later calls for its other methods change
    // nothing.
    if (!contains(i)) entries_.emplace_back(i, firstSlot);
}

void NativeTransformer::initStatics() {
    if (elements == nullptr)
        elements = new VariableSymbol(SymbolFlags::kPublic, Name::internByteArray("elements"),
                                      nullptr, nullptr);
}

int32_t NativeTransformer::genSym(int32_t kind, int32_t flags, int32_t level, int32_t slot,
                                  int32_t type, int32_t value, Symbol* javaSymbol, Name* name) {
    // A null name is passed on as zero bytes. The length argument counts bytes, not characters.
    std::string bytes = name != nullptr ? name->str() : std::string();
    return BE::genSym(kind, flags, level, slot, type, value, javaSymbol, bytes,
                      static_cast<int32_t>(bytes.size()));
}

// Order matters here: intType and longType are arguments of later genOrdType calls, and voidType
// of genPointerType, so each must have its handle before it is used.
void NativeTransformer::declarePrimitiveTypes() {
    PrimitiveHandles& h = handles;
    // The lower bound is written as a difference because 2147483648 does not fit an int literal.
    h.intType = BE::genOrdType(5, 4, 0, -2147483647 - 1, 2147483647, 0);
    h.nonNegativeInt = BE::genOrdType(5, 4, h.intType, 0, 2147483647, 0);
    h.longType = BE::genOrdType(10, 8, 0, -1, 1, 0);
    h.nonNegativeLong = BE::genOrdType(10, 8, h.longType, 0, 1, 0);
    h.floatType = BE::genRealType(4, 1);
    h.doubleType = BE::genRealType(8, 2);
    h.byteType = BE::genOrdType(5, 1, h.intType, -128, 127, 5);
    h.charType = BE::genOrdType(3, 2, 0, 0, 65535, 8);
    h.shortType = BE::genOrdType(5, 2, h.intType, -32768, 32767, 4);
    h.voidType = BE::genVoidType();
    h.pointerToVoid = BE::genPointerType(h.voidType);
    h.booleanType = BE::genOrdType(1, 1, 0, 0, 1, 15);
    h.longString = BE::genLStringType();
    h.cardinal = BE::genOrdType(5, 4, h.intType, 0, -1, 0);
    // Any nonzero slot makes transClassDef return at once, so the mark -2 keeps these symbols from
    // being defined as classes.
    for (int tag : {kInt, kLong, kFloat, kDouble, kByte, kChar, kShort, kVoid, kNull, kBoolean}) {
        Type* t = TypeEnvironment::typeByTag[tag];
        if (t != nullptr && t->typeSymbol != nullptr) t->typeSymbol->setSlot(-2);
    }
    // The position is the truncated type code, in the same numbering transConstant switches on: 0
    // is int, 1 long, 4 the pointer used for null, 7 short. Reordering this list changes what
    // typecodeHandle returns.
    const int32_t byCode[8] = {h.intType,      h.longType, h.floatType, h.doubleType,
                               h.pointerToVoid, h.byteType, h.charType,  h.shortType};
    std::copy(byCode, byCode + 8, typecodes);
    imported.clear();
}

int32_t NativeTransformer::typecodeHandle(int32_t code) {
    if (code < 0 || code > 7) throw CompilerFault("bad code " + std::to_string(code));
    return typecodes[code];
}

int32_t NativeTransformer::transType(Type* type, const LoweringContext& context) {
    if (type == nullptr) return 0;
    if (type->slot() != 0) return type->slot();
    const PrimitiveHandles& h = handles;
    int32_t handle = 0;
    switch (type->tag) {
        case kByte: handle = h.byteType; break;
        case kChar: handle = h.charType; break;
        case kShort: handle = h.shortType; break;
        case kInt: handle = h.intType; break;
        case kLong: handle = h.longType; break;
        case kFloat: handle = h.floatType; break;
        case kDouble: handle = h.doubleType; break;
        case kBoolean: handle = h.booleanType; break;
        case kVoid: handle = h.voidType; break;
        case kNull: handle = h.pointerToVoid; break;
        case kClass:
            // A string constant is a java.lang.String: it takes that class's object type instead
            // of a second unit and object type of its own for every constant.
            if (type->isPrimitive()) {
                Type* string = CompilerContext::instance().stringType;
                if (string != nullptr && string != type) return transType(string, context);
            }
            handle = BE::genObjectType(transUnit(type), classKindFlags(type->typeSymbol));
            break;
        case kArray:
            // An array type has no unit of its own; it goes into the unit being compiled.
            handle = BE::genObjectType(context.unit, 0);
            break;
        default:
            throw CompilerFault("bad transform type: " + Console::toBytes(type->toString()));
    }
    // Stored before the symbol is defined, because transClassDef asks for this same type again and
    // must get the handle instead of starting over.
    type->setSlot(handle);
    if (type->tag == kClass || type->tag == kArray) {
        // The class becomes its own current class here, so transClassDef does not take it for an
        // import merely because its type was mentioned.
        LoweringContext c2 = context.withCurrentClass(type->typeSymbol);
        int32_t s = transDefinition(type->typeSymbol, c2);
        // The compiled class and arrays bind their symbol inside transClassDef; this covers a
        // class that was only named as a type.
        if (BE::typeSymbol(handle) == 0) BE::setSymbol(handle, s);
    }
    return handle;
}

int32_t NativeTransformer::transDefinition(Symbol* symbol, const LoweringContext& context) {
    if (symbol == nullptr) return 0;
    switch (symbol->kind) {
        case SymbolKinds::kClass:
            return transClassDef(static_cast<ClassSymbol*>(symbol), context);
        case SymbolKinds::kVariable:
            return transField(static_cast<VariableSymbol*>(symbol), context);
        case SymbolKinds::kMethod:
            return transMethod(static_cast<MethodSymbol*>(symbol), context);
        default:
            throw CompilerFault("bad transform kind: " + text(symbol));
    }
}

// Defines a class in one of three ways: the compiled class and arrays are filled in, a class
// requested from another class is imported and filled in, and a class met only as a type just gets
// a symbol for its object type.
int32_t NativeTransformer::transClassDef(ClassSymbol* c, const LoweringContext& context) {
    if (c->slot() != 0) return c->slot();
    int32_t T = transType(c->type, context);
    // transType may have defined the class on the way, as it does for the compiled class and for
    // arrays; a second symbol must not be made then.
    if (c->slot() != 0) return c->slot();
    // Has to precede fillInClass, which recurses into the superclass and the interfaces.
    NameResolver::checkInheritanceCycle(c->position, c);
    bool isImported = c != context.currentClass && c->type->tag == kClass;
    int32_t s = genSym(SY_TYPE, isImported ? 8 : 0, isImported ? -1 : 0, 0, T, 0, c, unitName(c));
    // For a class met only as a type this is false and the slot stays 0, so a later
    // transDefinition from another class can still import it in full.
    if (c == context.compiledClass || isImported || c->type->tag == kArray) {
        // Set before filling in, since every member asks for its owner's definition first and
        // would otherwise recurse without end.
        c->setSlot(s);
        // An imported class usually has a type symbol from transType already; that one stays
        // bound.
        if (BE::typeSymbol(T) == 0) BE::setSymbol(T, s);
        fillInClass(c, context);
        BE::addVMT(T);
        if (isImported) {
            if (verboseTrace()) BE::traceLine("importing " + text(c));
            BE::addImportedSymbol(c->unitSymbol, s);
            // Runs after fillInClass, so a superclass imported on the way is already in the list:
            // importing B, which extends A, leaves B before A.
            imported.insert(imported.begin(), c);
            BE::addUsedUnit(context.unit, c->unitSymbol);
        }
    }
    return s;
}

void NativeTransformer::fillInClass(ClassSymbol* c, const LoweringContext& context) {
    if (c->superclass != nullptr && !isInterface(c)) {
        // The superclass must be complete before the members, because transMethod reads the table
        // slot of an overridden method from that method's symbol.
        transDefinition(c->superclass, context);
        BE::setAncestor(c->type->slot(), transType(c->superclass->type, context));
    }
    for (ClassSymbol* i : c->interfaces) transDefinition(i, context);
    if (verboseTrace()) BE::traceLine("filling in: " + text(c));
    // With c as the current class, its members are not foreign. Static members of an imported
    // class therefore get no handle in the loop below; they are made when another class first
    // refers to them.
    LoweringContext c2 = context.withCurrentClass(c);
    int32_t T = c->type->slot();
    if (c->type->tag == kClass) {
        std::shared_ptr<const std::vector<Symbol*>> members = membersInEntryOrder(c);
        // Two passes: this one makes the symbols and takes addresses and table slots in entry
        // order, the next one enters them into the object type in reverse order. With fields a, b
        // the addresses are taken for a then b, and the fields are added as b then a.
        for (Symbol* m : *members) transDefinition(m, c2);
        for (auto it = members->rbegin(); it != members->rend(); ++it) {
            Symbol* m = *it;
            bool variable = m->kind == SymbolKinds::kVariable;
            // Comes before the type test below, which must see the outcome of the evaluation.
            if (variable) NameResolver::evalFinalConstant(static_cast<VariableSymbol*>(m));
            if (isStatic(m)) continue;
            // Fields of a constant type or of the null type do not enter the object type's field
            // list.
            if (variable && (m->type->isPrimitive() || m->type->tag == kNull)) continue;
            BE::addField(T, m->slot());
            // Written in the same order as the addField calls, so the recorded list follows the
            // order of the object type's fields.
            if (variable && options().checkVmt) VmtFileCheck::writeVmtEntry(T, m->slot());
        }
    } else if (c->type->tag == kArray) {
        const PrimitiveHandles& h = handles;
        // The length takes its address before the elements, so the two newAdr calls must keep this
        // order. The last arguments, 6 and 8, are the byte lengths of the two names and must
        // change with them.
        int32_t lengthAddress = BE::newAdr(T, 4);
        Symbol* length = CompilerContext::instance().lengthSymbol;
        BE::addField(T, BE::genSym(SY_FIELD, 2, 0, 0, h.intType, lengthAddress, length, "length",
                                   6));
        int32_t elementType = transType(c->type->elementType(), context);
        int32_t arrayType = BE::genArrayType(kElementArrayBound, h.cardinal, elementType);
        int32_t elementsAddress = BE::newAdr(T, 8);
        BE::addField(T, BE::genSym(SY_FIELD, 2, 0, 0, arrayType, elementsAddress, elements,
                                   "elements", 8));
    }
}

int32_t NativeTransformer::transField(VariableSymbol* v, const LoweringContext& context) {
    if (v->slot() != 0) return v->slot();
    Symbol* owner = v->owner;
    if (owner != nullptr && owner->kind == SymbolKinds::kClass) {
        // Defining the owner may translate this very field through fillInClass, hence the second
        // look at the slot.
        transDefinition(owner, context);
        if (v->slot() != 0) return v->slot();
    }
    // Must come before v->type is read: the type decides between a constant and storage.
    NameResolver::evalFinalConstant(v);
    bool foreign = owner != context.currentClass;
    int32_t T = transType(v->type, context);
    int32_t s = 0;
    if (isValueConstant(v->type)) {
        s = genSym(SY_CONST, 4, 0, 0, T, transConstant(v->type), v, v->name);
    } else if (v->type->tag == kNull) {
        s = genSym(SY_CONST, 4, 0, 0, T, 0, v, v->name);
    } else if (owner != nullptr && owner->kind == SymbolKinds::kClass) {
        auto* c = static_cast<ClassSymbol*>(owner);
        if (!isStatic(v)) {
            // The address is reserved in the owner's object type by size: 8 bytes for a long or
            // double, 1 for a byte or boolean, 4 for a reference.
            int32_t address = BE::newAdr(c->type->slot(), elementSize(v->type));
            s = genSym(SY_FIELD, 2, 0, 0, T, address, v, v->name);
        } else if (foreign) {
            // A static of another class is an imported symbol with level -1, listed under that
            // class's unit.
            s = genSym(SY_VAR, 2, -1, 0, T, 0, v, v->name);
            BE::addImportedSymbol(c->unitSymbol, s);
        } else if (c == context.compiledClass) {
            s = genSym(SY_VAR, 0x42, 0, 0, T, 0, v, v->name);
        }
    } else if (owner != nullptr && owner->kind == SymbolKinds::kMethod) {
        s = genSym((v->flags & kParameterFlag) != 0 ? SY_PAR : SY_VAR, 2, 1, 0, T, 0, v, v->name);
    } else {
        throw CompilerFault();
    }
    // For a static field of an imported class met while that class is filled in, s is still 0. The
    // slot then stays empty, and a later use from another class makes the import.
    v->setSlot(s);
    return s;
}

int32_t NativeTransformer::transMethod(MethodSymbol* m, const LoweringContext& context) {
    if (m->slot() != 0) return m->slot();
    transDefinition(m->owner, context);
    // Filling in the owner translates its instance methods, so the handle usually exists by now.
    if (m->slot() != 0) return m->slot();
    int32_t flags = 0x40;
    if ((m->flags & SymbolFlags::kPublic) != 0) flags |= 2;
    if ((m->flags & SymbolFlags::kProtected) != 0) flags |= 4;
    auto* owner = static_cast<ClassSymbol*>(m->owner);
    if (!isStatic(m)) {
        int32_t slot;
        Symbol* overridden = nullptr;
        // Private and final methods take the fixed value -8 and ask for no table slot.
        if ((m->flags & (SymbolFlags::kPrivate | SymbolFlags::kFinal)) != 0) {
            slot = -8;
        } else if ((overridden = overriddenMethod(m)) != nullptr && !isInterface(owner) &&
                   !isInterface(overridden->owner)) {
            // An override shares the slot of the method it replaces, so a call through the
            // superclass reaches it. Overrides of interface methods do not come here; addInterface
            // gives those slots of their own.
            slot = BE::methodSlot(overridden->slot());
        } else {
            slot = BE::newSlot(transType(owner->type, context));
        }
        int32_t p = transProcedure(m, context, flags | 0x20);
        int32_t s = genSym(SY_METHOD, flags, 0, slot, BE::typeOf(p), p, m, m->name);
        // The slot keeps the SY_METHOD symbol, not the procedure: overriding methods read the
        // table slot from it, and addInterface gets the procedure from it.
        m->setSlot(s);
        return p;
    }
    if (owner != context.currentClass) {
        int32_t p = transProcedure(m, context, flags);
        m->setSlot(p);
        BE::addImportedSymbol(owner->unitSymbol, p);
        return p;
    }
    if (owner == context.compiledClass) {
        int32_t p = transProcedure(m, context, flags);
        m->setSlot(p);
        const std::vector<Type*>* args = m->type->argTypes();
        // Names are interned, so comparing pointers is enough. Just a static main without
        // parameters in the compiled class is made the main procedure.
        if (m->name == Name::internByteArray("main") && (args == nullptr || args->empty()))
            BE::makeMain(p);
        return p;
    }
    // A static method of an imported class, met while the class is filled in: its slot stays 0
    // until another class calls for it.
    return 0;
}

int32_t NativeTransformer::transProcedure(MethodSymbol* m, const LoweringContext& context,
                                          int32_t symbolFlags) {
    auto* owner = static_cast<ClassSymbol*>(m->owner);
    const std::vector<Type*>* args = m->type->argTypes();
    size_t argCount = args != nullptr ? args->size() : 0;
    Type* declaredResult = m->type->resultType();
    int32_t procedureFlags = 0;
    // The bits add up independently: an abstract instance method without parameters that returns
    // int gets 2 + 8 + 0x40 + 4 = 0x4E. The receiver does not count as a parameter for bit 8.
    if (declaredResult != nullptr && declaredResult->tag != kVoid) procedureFlags |= 2;
    if (argCount == 0) procedureFlags |= 8;
    if (isInterface(owner) || (m->flags & SymbolFlags::kAbstract) != 0) procedureFlags |= 0x40;
    if (!isStatic(m)) procedureFlags |= 4;
    // A constructor's procedure has the constructed class as its result type, while the flag above
    // still follows the declared result.
    Type* result = m->isConstructor() ? owner->type : declaredResult;
    int32_t pt = BE::genProcedureType(transType(result, context), 0, procedureFlags);
    bool other = owner != context.compiledClass;
    if (other) {
        // Parameters are added last to first and the receiver after them: a method with two
        // parameters adds p1, p0, this. Procedures of the compiled class get none here.
        for (size_t k = argCount; k-- > 0;) {
            int32_t type = transType((*args)[k], context);
            BE::addLocalSymbol(pt, genSym(SY_PAR, 2, 1, 0, type, 0, nullptr, parameterName(k)));
        }
        if (!isStatic(m)) {
            int32_t type = transType(owner->type, context);
            BE::addLocalSymbol(pt, genSym(SY_PAR, 2, 1, 0, type, 0, nullptr,
                                          parameterName(kThisParameter)));
        }
    }
    int32_t level = other ? -1 : 0;
    Name* name = m->name;
    // The compiled class's static initializer takes the name of the unit; those of other classes
    // keep their own.
    if (level == 0 && m->name == MethodSymbol::clinitName) name = unitName(owner);
    int32_t kind = (m->flags & SymbolFlags::kNative) != 0 ? SY_EXTPROC : SY_PROC;
    return genSym(kind, symbolFlags, level, 0, pt, 0, m, name);
}

int32_t NativeTransformer::transUnit(Type* classType) {
    int32_t u = BE::genUnit();
    ClassSymbol* c = classType->typeSymbol;
    // Unit and symbol refer to each other, so the symbol is made with the unit's handle and then
    // set on the unit. transClassDef needs unitSymbol to register imports, which is why it calls
    // transType first.
    c->unitSymbol = genSym(SY_UNIT, 0, 0, 0, 0, u, c, unitName(c));
    BE::setUnitSymbol(u, c->unitSymbol);
    return u;
}

Name* NativeTransformer::unitName(ClassSymbol* c) {
    std::string bytes = c->fullName()->str();
    std::replace(bytes.begin(), bytes.end(), '.', '_');
    return Name::internByteArray(std::string_view(bytes));
}

int32_t NativeTransformer::transConstant(Type* constantType) {
    int32_t code = CodeGenState::truncTypecodeOf(constantType);
    // Only the codes of values are constants (the null type is a plain type).
    auto constant = [&] { return static_cast<PrimitiveType*>(constantType); };
    switch (code) {
        // An int is its own value; the long, float and double cases return a handle, and a float
        // goes through genDouble.
        case 0: return constant()->intValue();
        case 1: return BE::genLong(constant()->longValue());
        case 2:
        case 3: return BE::genDouble(constant()->doubleValue());
        case 4:
            if (constantType->tag == kNull) return 0;
            throw JavaInternalError();
        default: throw CompilerFault("bad code " + std::to_string(code));
    }
}

// c must be defined already, since addInterface reads the slots of its type and methods.
void NativeTransformer::addInterfaceFields(ClassSymbol* c, const LoweringContext&,
                                           InterfaceSlots& table) {
    if (isInterface(c)) return;
    std::vector<ClassSymbol*> chain;
    // Collected from c upwards and walked backwards: for C extends B extends A the interfaces of A
    // come first, then those of B and C.
    for (ClassSymbol* k = c; k != nullptr; k = k->superclass) chain.push_back(k);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (ClassSymbol* i : (*it)->interfaces) addInterface(c, i, table);
}

void NativeTransformer::addInterface(ClassSymbol* c, ClassSymbol* i, InterfaceSlots& table) {
    // Stops an interface reached by several paths from getting a second set of slots.
    if (table.contains(i)) return;
    for (ClassSymbol* j : i->interfaces) addInterface(c, j, table);
    int32_t T = c->type->slot();
    for (Symbol* n : *membersInEntryOrder(i)) {
        if (n->kind != SymbolKinds::kMethod || isStatic(n)) continue;
        MethodSymbol* found = nullptr;
        // The chain of entries with one name ends at an entry without a scope, not at null. An
        // entry may stand for another symbol, so the test uses its origin.
        for (Symbol* e = c->members->lookup(n->name); e->scope; e = e->nextSameName()) {
            Symbol* o = e->origin;
            if (o->kind == SymbolKinds::kMethod && static_cast<MethodSymbol*>(o)->overrides(n)) {
                found = static_cast<MethodSymbol*>(o);
                break;
            }
        }
        if (found == nullptr) continue;
        int32_t slot = BE::newSlot(T);
        // An interface is entered with the first method found for it; one without such a method
        // gets no entry.
        table.enterIfAbsent(i, slot);
        int32_t p = BE::methodProc(found->slot());
        // A second method symbol for the same procedure: the class's own slot and the interface
        // slot both lead to the code of found.
        int32_t e = genSym(SY_METHOD, 0x42, 0, slot, BE::typeOf(p), p, n, n->name);
        if (verboseTrace())
            BE::traceLine("adding interface field " + text(n) + " at " + std::to_string(slot) +
                          " to " + text(c));
        BE::addField(T, e);
    }
}

int32_t NativeTransformer::elementSizeLog2(Type* type) {
    switch (type->tag) {
        case kByte:
        case kBoolean: return 0;
        case kChar:
        case kShort: return 1;
        case kLong:
        case kDouble: return 3;
        // Int, float and all references take 4 bytes, so they share the exponent 2.
        default: return 2;
    }
}

int32_t NativeTransformer::classKindFlags(ClassSymbol* c) {
    // Tested before the interface flag, so a symbol with both flags yields 4.
    if ((c->flags & SymbolFlags::kAbstract) != 0) return 4;
    if (isInterface(c)) return 16;
    return 0;
}

}  // namespace kavo
