// ClassFileManager's writer: one generated class as a class file of version 45.3, assembled in
// memory and written in one call. Every 16-bit field is checked before it is written.
#include <algorithm>
#include <cstring>
#include <memory>

#include "ArrayType.h"
#include "ClassFileManager.h"
#include "ClassNaming.h"
#include "ClassFormatFault.h"
#include "ClassSymbol.h"
#include "CodeBuffer.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Console.h"
#include "ConstantPoolBuilder.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "NameAndTypeEntry.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "TypeList.h"
#include "VariableSymbol.h"

namespace kavo {

namespace ClassFileNames {
// Defined in the reader and filled by initClass, which must have run before a class is written.
extern Name* constantValue;
extern Name* code;
extern Name* exceptions;
extern Name* sourceFile;
extern Name* innerClasses;
extern Name* synthetic;
extern Name* deprecated;
extern Name* lineNumberTable;
extern Name* localVariableTable;
}  // namespace ClassFileNames

using namespace ClassFileNames;

namespace {

// The reverse of the conversion in the reader's utf8: java.lang.Object becomes java/lang/Object,
// the form class entries need. The caller's text is not changed.
Name* slashed(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '.') c = '/';
    return Name::internByteArray(std::string_view(s));
}

// Either flag is enough for a Deprecated attribute; the first is the one the reader sets.
constexpr int kDeprecatedFlags = SymbolFlags::kDeprecatedClassFile | SymbolFlags::kDeprecated;

// A descriptor may name array types of at most 255 dimensions; the virtual machine refuses a
// class file with more.
void checkDimensions(const std::string& descriptor) {
    // Counts brackets in a row and starts again at any other character, so the limit applies to
    // each array type and not to their sum: "([[I[J)V" reaches 2. A run of 255 passes, 256 is
    // refused.
    int run = 0;
    for (char c : descriptor) {
        run = c == '[' ? run + 1 : 0;
        if (run > 255) throw ClassFormatFault("array dimensions exceeded");
    }
}

}  // namespace

// Gives the interned descriptor under which a field, method or local variable type is entered in
// the pool, after checking its array dimensions.
Name* ClassFileManager::typeSig(Type* type) {
    const std::string sig = type->typeSig();
    checkDimensions(sig);
    return Name::internByteArray(std::string_view(sig));
}

// Gives the dotted name for a type's class entry: the signature for an array, such as "[[I" for a
// two-dimensional int array, and the full name otherwise. writePool turns the dots into slashes. A
// method type has no class entry, so getting one here is a compiler fault.
Name* ClassFileManager::xClassName(Type* type) {
    if (type->tag == TypeTags::kMethod) throw CompilerFault("xClassName");
    if (type->tag == TypeTags::kArray) {
        std::string sig = type->typeSig();
        for (char& c : sig)
            if (c == '/') c = '.';
        return Name::internByteArray(std::string_view(sig));
    }
    return type->typeSymbol->fullName();
}

// The put methods append to whichever buffer output points at. assembleClassFile sets it to
// bodyBuffer first and to fileBuffer later, so they work only while a class is being assembled.
void ClassFileManager::put1(int v) {
    output->push_back(static_cast<uint8_t>(v));
}

// High byte first: 300 is written as 0x01 0x2C. A value out of range here is treated as a compiler
// fault, unlike the limits a source program can exceed, which go through limitExceeded. Callers
// mask flag words to 16 bits before passing them.
void ClassFileManager::put2(int v) {
    if (v < 0 || v > 0xFFFF) throw CompilerFault("u2 " + std::to_string(v));
    output->push_back(static_cast<uint8_t>(v >> 8));
    output->push_back(static_cast<uint8_t>(v));
}

void ClassFileManager::put4(uint32_t v) {
    // shift must be signed: the loop ends when it reaches -8, which an unsigned counter could
    // never do.
    for (int shift = 24; shift >= 0; shift -= 8)
        output->push_back(static_cast<uint8_t>(v >> shift));
}

void ClassFileManager::put8(uint64_t v) {
    put4(static_cast<uint32_t>(v >> 32));
    put4(static_cast<uint32_t>(v));
}

// The bytes must not lie in the output buffer itself, because the insertion may move its storage.
void ClassFileManager::putBytes(const uint8_t* bytes, size_t n) {
    output->insert(output->end(), bytes, bytes + n);
}

// Writes only the name index that opens an attribute. The caller must follow it with the four-byte
// length and then exactly that many bytes.
void ClassFileManager::putName(ConstantPoolBuilder* pool, Name* attribute) {
    put2(entryIndex(pool, attribute));
}

// The pool index of e, entered when new. An index past 65,535 cannot be written in 16 bits: the
// class needs more constants than a class file holds.
int32_t ClassFileManager::entryIndex(ConstantPoolBuilder* pool, SlotObject* e) {
    const int32_t index = pool->put(e);
    if (index > 65535) limitExceeded("constant pool size");
    return index;
}

// Used for the declaration in writeField and writeMethod and for references in writePool. Both
// must go through here, or a reference to a private member would carry a different name from its
// declaration when the option is on.
Name* ClassFileManager::memberName(Symbol* s) {
    if (CompilerContext::instance().options.obfuscate && (s->flags & SymbolFlags::kPrivate) != 0)
        return Name::internByteArray(std::string_view("_$" + std::to_string(s->name->hashCode())));
    return s->name;
}

// Adds the InnerClasses row for s, preceded by the rows of the classes around it. For C nested in
// B nested in A, the call for C first records B, finds no naming for A, and so gives the rows B,
// C. Classes without a naming are ignored.
void ClassFileManager::recordInnerClass(ConstantPoolBuilder* pool, ClassSymbol* s) {
    ClassNaming* naming = ClassNaming::find(s->fullName());
    // The name is inserted before the recursive call, so a class gets one row however often it is
    // met, and a ring of outer classes would still end.
    if (naming == nullptr || !innerRecorded.insert(s->fullName()).second) return;
    // The attribute's name is entered with the first row, while the pool can still grow. By the
    // time the attribute is written the pool is already in the file.
    if (innerClassesIndex == 0) innerClassesIndex = entryIndex(pool, innerClasses);
    recordInnerClass(pool, naming->outer);
    innerRows.push_back(entryIndex(pool, s));
    innerRows.push_back(entryIndex(pool, naming->outer));
    innerRows.push_back(entryIndex(pool, naming->simpleName));
    // Four values make one row; assembleClassFile divides by four to get the row count.
    innerRows.push_back(naming->flags & 0xFFFF);
}

// Writes the field into the body and enters the constants it needs on the way. The pool itself is
// written afterwards, when the indexes handed out here are all known.
void ClassFileManager::writeField(ConstantPoolBuilder* pool, VariableSymbol* v) {
    put2(v->flags & 0xFFFF);
    put2(entryIndex(pool, memberName(v)));
    put2(entryIndex(pool, typeSig(v->type)));
    bool constant = v->type->isPrimitive();
    bool isSynthetic = (v->flags & SymbolFlags::kSynthetic) != 0;
    bool isDeprecated = (v->flags & kDeprecatedFlags) != 0;
    // This count must agree with the blocks below, each of which writes one attribute under the
    // same condition.
    put2(int{constant} + int{isSynthetic} + int{isDeprecated});
    if (constant) {
        putName(pool, constantValue);
        put4(2);
        // The type object is itself the pool entry, since a constant is carried as the type of its
        // field. The length of 2 above covers this index.
        put2(entryIndex(pool, v->type));
    }
    // Synthetic and Deprecated have no contents, so their length is 0 and their presence is the
    // whole message.
    if (isSynthetic) putName(pool, synthetic), put4(0);
    if (isDeprecated) putName(pool, deprecated), put4(0);
}

// Writes the Code attribute with its nested tables. The length comes before the contents, so it is
// worked out in advance and has to match byte for byte what is written below.
void ClassFileManager::writeCode(ConstantPoolBuilder* pool, MethodSymbol* m, const CodeBuffer& cb) {
    const size_t codeLength = static_cast<size_t>(cb.codeLength);
    // Every pc is written in 16 bits: a longer method cannot be written correctly.
    if (codeLength > 65535) limitExceeded("code size of " + m->name->str());
    const size_t handlers = static_cast<size_t>(cb.handlerCount);
    const size_t lines = static_cast<size_t>(cb.lineCount);
    // The variable data lies in parallel arrays, so a list of positions is sorted instead of the
    // arrays. The stable sort keeps variables that start at the same pc in their recorded order.
    std::vector<size_t> vars(static_cast<size_t>(cb.varCount));
    for (size_t i = 0; i < vars.size(); i++) vars[i] = i;
    std::stable_sort(vars.begin(), vars.end(),
                     [&](size_t a, size_t b) { return cb.varStart[a] < cb.varStart[b]; });
    if (handlers > 65535 || lines > 65535 || vars.size() > 65535)
        limitExceeded("code tables of " + m->name->str());

    // The 12 bytes are stack size 2, locals 2, code length 4, handler count 2 and attribute count
    // 2; each table adds 8 for its name index, length and row count. With 10 bytes of code, one
    // handler, three lines and no variables: 10 + 8 + 12 = 30, plus 8 + 12 for the lines, makes
    // 50.
    uint64_t length = codeLength + 8 * handlers + 12;
    if (lines != 0) length += 8 + 4 * lines;
    if (!vars.empty()) length += 8 + 10 * vars.size();
    putName(pool, code);
    put4(static_cast<uint32_t>(length));
    // Slots are numbered in 16 bits (wide loads and stores), and so is the operand stack.
    if (cb.maxLocals > 65535) limitExceeded("number of local variables of " + m->name->str());
    if (cb.maxStack > 65535) limitExceeded("stack size of " + m->name->str());
    put2(cb.maxStack);
    put2(cb.maxLocals);
    put4(static_cast<uint32_t>(codeLength));
    putBytes(cb.code.data(), codeLength);
    put2(static_cast<int>(handlers));
    for (size_t i = 0; i < handlers; i++) {
        put2(cb.handlerStart[i]);
        put2(cb.handlerEnd[i]);
        put2(cb.handlerPc[i]);
        put2(cb.handlerType[i]);
    }
    // Must use the same conditions as the length above: an empty table is left out completely,
    // with its head.
    put2(int{lines != 0} + int{!vars.empty()});
    if (lines != 0) {
        putName(pool, lineNumberTable);
        put4(static_cast<uint32_t>(2 + 4 * lines));
        put2(static_cast<int>(lines));
        for (size_t i = 0; i < lines; i++) {
            put2(cb.linePc[i]);
            put2(cb.lineNumber[i]);
        }
    }
    if (!vars.empty()) {
        putName(pool, localVariableTable);
        put4(static_cast<uint32_t>(2 + 10 * vars.size()));
        put2(static_cast<int>(vars.size()));
        for (size_t v : vars) {
            put2(cb.varStart[v]);
            // The table holds the length of the range, not its end: a variable live from pc 4 to
            // 10 is written as 4 and 6.
            put2((cb.varEnd[v] - cb.varStart[v]) & 0xFFFF);
            put2(entryIndex(pool, cb.varSymbol[v]->name));
            put2(entryIndex(pool, typeSig(cb.varSymbol[v]->type)));
            put2(cb.varSlot[v]);
        }
    }
}

void ClassFileManager::writeMethod(ConstantPoolBuilder* pool, MethodSymbol* m) {
    // The parameters of a method, with the receiver of an instance method, take at most 255
    // local slots (long and double take two).
    const int words = CodeGenState::totalWidth(*m->type->argTypes()) +
                      ((m->flags & SymbolFlags::kStatic) != 0 ? 0 : 1);
    if (words > 255) limitExceeded("number of parameters of " + m->name->str());
    put2(m->flags & 0xFFFF);
    put2(entryIndex(pool, memberName(m)));
    put2(entryIndex(pool, typeSig(m->type)));
    TypeList* thrown = m->type->thrownTypes();
    bool isSynthetic = (m->flags & SymbolFlags::kSynthetic) != 0;
    bool isDeprecated = (m->flags & kDeprecatedFlags) != 0;
    // Counted while m->code is still set, because the pointer is cleared before the Code attribute
    // is written.
    put2(int{m->code != nullptr} + int{thrown != nullptr} + int{isSynthetic} + int{isDeprecated});
    if (m->code != nullptr) {
        // The method gives up its buffer here, whether or not the code can be written.
        std::unique_ptr<CodeBuffer> buffer(m->code);
        // Cleared before writeCode, which can throw, so m does not keep a pointer to a buffer that
        // has been freed.
        m->code = nullptr;
        writeCode(pool, m, *buffer);
    }
    if (thrown != nullptr) {
        int n = TypeList::length(thrown);
        putName(pool, exceptions);
        // The count takes two bytes and each class index two: two exceptions give a length of 6.
        put4(static_cast<uint32_t>(2 + 2 * n));
        put2(n);
        for (TypeList* l = thrown; l; l = l->tail) put2(entryIndex(pool, l->head->typeSymbol));
    }
    if (isSynthetic) putName(pool, synthetic), put4(0);
    if (isDeprecated) putName(pool, deprecated), put4(0);
}

// Writes the entries in index order while the pool is still growing. A class entry, for example,
// enters its name, which lands behind the current position and is written when the loop gets
// there. The loop must therefore read pool->count again on each pass.
void ClassFileManager::writePool(ConstantPoolBuilder* pool) {
    // The final count is unknown until the last entry is written, so two bytes are held here and
    // filled in at the end.
    size_t countAt = output->size();
    put2(0);
    for (int32_t i = 1; i < pool->count; i++) {
        SlotObject* e = pool->entries[i];
        // A null entry counts as kOther and ends in a compiler fault. The second slots of longs
        // and doubles do not get this far, because their cases advance i past them.
        SlotKind kind = e != nullptr ? e->slotKind() : SlotKind::kOther;
        if (kind == SlotKind::kSymbol) {
            int symbolKind = static_cast<Symbol*>(e)->kind;
            if (symbolKind != SymbolKinds::kMethod && symbolKind != SymbolKinds::kVariable)
                kind = SlotKind::kOther;
        }
        switch (kind) {
            case SlotKind::kName: {
                auto* n = static_cast<Name*>(e);
                if (n->length() > 65535) limitExceeded("length of a name");
                put1(1);
                put2(n->length());
                // A position is kept and not a pointer, since resize may move the buffer; data()
                // is taken after it.
                size_t at = output->size();
                output->resize(at + static_cast<size_t>(n->length()));
                n->copyBytes(output->data(), at);
                break;
            }
            case SlotKind::kClassSymbol: {
                auto* c = static_cast<ClassSymbol*>(e);
                int32_t nameIndex = entryIndex(pool, slashed(c->fullName()->str()));
                put1(7);
                put2(nameIndex);
                // Each class symbol in the pool passes here, so nested classes that are merely
                // referred to get their rows as well as c's own members. This is also why the rows
                // are complete only after the pool has been written.
                recordInnerClass(pool, c);
                break;
            }
            case SlotKind::kSymbol: {
                auto* s = static_cast<Symbol*>(e);
                // 9 marks a field, 11 a method whose owner is an interface and 10 any other
                // method. The tag depends on the owner's flags, which must be set by now.
                int tag = s->kind == SymbolKinds::kVariable                  ? 9
                          : (s->owner->flags & SymbolFlags::kInterface) != 0 ? 11
                                                                             : 10;
                int32_t owner = entryIndex(pool, s->owner);
                int32_t nt = entryIndex(pool, new NameAndTypeEntry(memberName(s), typeSig(s->type)));
                put1(tag);
                put2(owner);
                put2(nt);
                break;
            }
            case SlotKind::kNameAndType: {
                auto* nt = static_cast<NameAndTypeEntry*>(e);
                int32_t name = entryIndex(pool, nt->name);
                int32_t descriptor = entryIndex(pool, nt->descriptor);
                put1(12);
                put2(name);
                put2(descriptor);
                break;
            }
            case SlotKind::kIntConstant:
                put1(3);
                put4(static_cast<uint32_t>(static_cast<IntConstantType*>(e)->value));
                break;
            case SlotKind::kFloatConstant: {
                uint32_t bits;
                // Keeps the exact bit pattern, the counterpart of the memcpy in poolEntry.
                std::memcpy(&bits, &static_cast<FloatConstantType*>(e)->value, 4);
                put1(4);
                put4(bits);
                break;
            }
            case SlotKind::kLongConstant:
                put1(5);
                put8(static_cast<uint64_t>(static_cast<LongConstantType*>(e)->value));
                i++;  // a long takes two pool entries
                break;
            case SlotKind::kDoubleConstant: {
                uint64_t bits;
                std::memcpy(&bits, &static_cast<DoubleConstantType*>(e)->value, 8);
                put1(6);
                put8(bits);
                i++;  // a double takes two pool entries
                break;
            }
            case SlotKind::kStringConstant: {
                int32_t text = entryIndex(pool, Name::intern(static_cast<StringConstantType*>(e)->value));
                put1(8);
                put2(text);
                break;
            }
            case SlotKind::kType: {
                // A type as an entry of its own, such as an array type, is written as a class
                // entry: tag 7 with its name in slashed form. The dimensions are checked here
                // because xClassName, unlike typeSig, does not do it.
                const std::string text = xClassName(static_cast<Type*>(e))->str();
                checkDimensions(text);
                int32_t name = entryIndex(pool, slashed(text));
                put1(7);
                put2(name);
                break;
            }
            case SlotKind::kOther:
                throw CompilerFault("writePool " + std::to_string(i));
        }
        // Entries appended while the pool is written must still fit the 16-bit count.
        if (pool->count > 65535) limitExceeded("constant pool size");
    }
    (*output)[countAt] = static_cast<uint8_t>(pool->count >> 8);
    (*output)[countAt + 1] = static_cast<uint8_t>(pool->count);
}

// Nothing goes to out until the whole class has been assembled, so a limit or fault on the way
// leaves the output untouched.
void ClassFileManager::writeClassFile(ClassSymbol* c, const StoreRef& out) {
    assembleClassFile(c);
    writeAssembled(out);
}

// Builds the body first, because that enters the constants, and then puts the header and pool in
// front of it. The returned reference is to fileBuffer and holds its contents until the next class
// is assembled.
const std::vector<uint8_t>& ClassFileManager::assembleClassFile(ClassSymbol* c) {
    ConstantPoolBuilder* pool = c->constantPool;
    // The row data and the body are left over from the previous class and must be emptied before
    // any entry is made for this one.
    innerRecorded.clear();
    innerRows.clear();
    innerClassesIndex = 0;
    bodyBuffer.clear();
    output = &bodyBuffer;

    put2(c->flags & 0xFFFF);
    put2(entryIndex(pool, c));
    put2(c->superclass != nullptr ? entryIndex(pool, c->superclass) : 0);
    put2(static_cast<int>(c->interfaces.size()));
    for (ClassSymbol* i : c->interfaces) put2(entryIndex(pool, i));

    // A class nested in c before flattening stays in c's members as an alias under its simple
    // name; it is written like a member class, as an InnerClasses row.
    auto memberClass = [](Symbol* s) -> ClassSymbol* {
        if (s->kind == SymbolKinds::kAlias && s->origin) s = s->origin;
        return s->kind == SymbolKinds::kClass ? static_cast<ClassSymbol*>(s) : nullptr;
    };
    std::vector<Symbol*> members;  // newest first, as the scope lists them
    for (Symbol* s = c->members->elements(); s; s = s->nextInScope) members.push_back(s);
    std::vector<VariableSymbol*> fields;
    std::vector<MethodSymbol*> methods;
    // Walked backwards, so that fields and methods come out in the order they were entered. They
    // are gathered before writing because each group is preceded by its count.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        Symbol* s = *it;
        if (memberClass(s))
            continue;
        else if (s->kind == SymbolKinds::kVariable)
            fields.push_back(static_cast<VariableSymbol*>(s));
        else if (s->kind == SymbolKinds::kMethod)
            methods.push_back(static_cast<MethodSymbol*>(s));
        else
            throw CompilerFault("unexpected kind");
    }
    // Member classes get rows even if no code refers to them. This has to happen before writePool,
    // since the rows enter constants.
    for (Symbol* s : members)
        if (ClassSymbol* nested = memberClass(s)) recordInnerClass(pool, nested);
    if (fields.size() > 65535) limitExceeded("number of fields");
    if (methods.size() > 65535) limitExceeded("number of methods");
    put2(static_cast<int>(fields.size()));
    for (VariableSymbol* v : fields) writeField(pool, v);
    put2(static_cast<int>(methods.size()));
    for (MethodSymbol* m : methods) writeMethod(pool, m);

    // The place of the attribute count within the body is kept, because an InnerClasses attribute
    // may still be added once the pool is written.
    size_t attributeCountAt = output->size();
    bool isDeprecated = (c->flags & kDeprecatedFlags) != 0;
    put2(int{c->sourceFileName != nullptr} + int{isDeprecated});
    if (c->sourceFileName != nullptr) {
        putName(pool, sourceFile);
        put4(2);
        put2(entryIndex(pool, c->sourceFileName));
    }
    if (isDeprecated) putName(pool, deprecated), put4(0);
    if (pool->count > 65535) limitExceeded("constant pool size");

    fileBuffer.clear();
    output = &fileBuffer;
    put4(0xCAFEBABE);
    // The minor version comes before the major one: 45.3 is written as 3, then 45.
    put2(3);
    put2(45);
    writePool(pool);
    size_t poolEnd = fileBuffer.size();
    putBytes(bodyBuffer.data(), bodyBuffer.size());
    if (!innerRows.empty()) {
        // The body was copied behind the pool, so its offsets shift by poolEnd: with the pool
        // ending at 500 and the count at 40 in the body, it is now at 540. It is raised by one for
        // the attribute appended below.
        size_t at = poolEnd + attributeCountAt;
        int count = (fileBuffer[at] << 8 | fileBuffer[at + 1]) + 1;
        fileBuffer[at] = static_cast<uint8_t>(count >> 8);
        fileBuffer[at + 1] = static_cast<uint8_t>(count);
        size_t rows = innerRows.size() / 4;
        if (rows > 65535) limitExceeded("number of inner classes");
        put2(innerClassesIndex);
        // A row of four 16-bit values takes 8 bytes, and the row count 2: two rows give 18. The
        // indexes were all entered earlier, so nothing new is added to the pool already written.
        put4(static_cast<uint32_t>(2 + 8 * rows));
        put2(static_cast<int>(rows));
        for (int32_t v : innerRows) put2(v);
    }
    output = nullptr;
    return fileBuffer;
}

// Writes whatever fileBuffer holds, so assembleClassFile must have finished for the intended
// class, with no other class assembled in between.
void ClassFileManager::writeAssembled(const StoreRef& out) {
    out->write(fileBuffer);
    if (CompilerContext::instance().options.verbose)
        Console::println("[writing " + out->toString() + "]");
}

}  // namespace kavo
