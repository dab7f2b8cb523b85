// ClassFileManager's reader: one class file of version 45.3 into a class symbol and its members.
// Every length, count and pool index is checked against the bytes read; a file that ends early or
// points outside its pool raises ClassFormatFault.
#include <cstring>

#include "ArrayType.h"
#include "ClassFileManager.h"
#include "ClassFormatFault.h"
#include "ClassNaming.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "ConstantPoolBuilder.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NameAndTypeEntry.h"
#include "PrimitiveType.h"
#include "Scope.h"
#include "TypeEnvironment.h"
#include "TypeList.h"
#include "VariableSymbol.h"

namespace kavo {

namespace ClassFileNames {
// Interned attribute names, shared with the writer through its extern declarations. The readers
// tell attributes apart by comparing pointers with these, which works because utf8 also returns
// interned names.
Name* constantValue;
Name* code;
Name* exceptions;
Name* sourceFile;
Name* innerClasses;
Name* synthetic;
Name* deprecated;
Name* lineNumberTable;
Name* localVariableTable;
}  // namespace ClassFileNames

using namespace ClassFileNames;

// Must run before the first class is read or written. Until then the pointers are null, so no
// attribute in a file would match its branch and the writer would have no names to enter in a
// pool.
void ClassFileManager::initClass() {
    auto in = [](const char* s) { return Name::internByteArray(std::string_view(s)); };
    constantValue = in("ConstantValue");
    code = in("Code");
    exceptions = in("Exceptions");
    sourceFile = in("SourceFile");
    innerClasses = in("InnerClasses");
    synthetic = in("Synthetic");
    deprecated = in("Deprecated");
    lineNumberTable = in("LineNumberTable");
    localVariableTable = in("LocalVariableTable");
}

// The number readers share one cursor, readPos, and check the remaining length before touching the
// buffer. They rely on formatError not returning: the read after a failed check would go past the
// end.
uint8_t ClassFileManager::u1() {
    if (readPos + 1 > readLength) formatError("truncated class file");
    return readBuffer[readPos++];
}

// High-order byte first: the bytes 0x00 0x2D give 45.
uint16_t ClassFileManager::u2() {
    if (readPos + 2 > readLength) formatError("truncated class file");
    uint16_t v = static_cast<uint16_t>(readBuffer[readPos] << 8 | readBuffer[readPos + 1]);
    readPos += 2;
    return v;
}

uint32_t ClassFileManager::u4() {
    if (readPos + 4 > readLength) formatError("truncated class file");
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = v << 8 | readBuffer[readPos + i];
    readPos += 4;
    return v;
}

// Compares with what is left instead of adding n to readPos, so a huge length cannot wrap around
// and pass. The subtraction itself cannot go below zero because readPos never moves beyond
// readLength.
void ClassFileManager::skip(uint32_t n) {
    if (n > readLength - readPos) formatError("truncated class file");
    readPos += n;
}

// Does no checking of its own. The index must be inside the pool and have a nonzero offset; an
// offset of 0 would read the first byte of the file as a tag.
int ClassFileManager::tagAt(int32_t index) {
    return readBuffer[offsets[index]];
}

// The index when it names an entry of one of the expected tags; a format error otherwise.
int32_t ClassFileManager::checkedIndex(uint32_t index, int tag, int tag2) {
    // The order matters: the bounds and the offset are tested before tagAt uses them. Offset 0
    // marks index 0 and the second slot of a long or double; a real entry starts at byte 10 or
    // later, after the magic number, the version and the count.
    if (index == 0 || index >= offsets.size() || offsets[index] == 0 ||
        (tagAt(index) != tag && tagAt(index) != tag2))
        formatError("bad constant pool index: " + std::to_string(index));
    return static_cast<int32_t>(index);
}

// Takes over the bytes and rewinds the cursor. The tables that describe the previous file's pool
// are replaced later, when readClassFile knows the new entry count.
void ClassFileManager::readClassBytes(ClassSymbol* c, std::vector<uint8_t> bytes) {
    readBuffer = std::move(bytes);
    readLength = readBuffer.size();
    readPos = 0;
    readClassFile(c);
}

// Returns the text of a tag 1 entry, interned. With converted set, slashes become dots, so
// java/lang/Object is returned as java.lang.Object, the form in which class names are looked up
// and descriptors are parsed.
Name* ClassFileManager::utf8(int32_t index, bool converted) {
    checkedIndex(index, 1);
    // A name cached in its raw form does not satisfy a converted request. It is then built again
    // with dots and replaces the cached one, and convertedNames remembers that this was done.
    if (resolved[index] != nullptr && (!converted || convertedNames[index]))
        return static_cast<Name*>(resolved[index]);
    // The offset points at the tag, so the two length bytes follow it and the text comes after
    // them. No length check is needed here: the pool scan already skipped over exactly this many
    // bytes.
    size_t at = offsets[index] + 1;
    size_t length = static_cast<size_t>(readBuffer[at] << 8 | readBuffer[at + 1]);
    const uint8_t* text = readBuffer.data() + at + 2;
    Name* n;
    if (converted) {
        // The slashes are replaced in a copy, which leaves readBuffer as it was read.
        std::string s(reinterpret_cast<const char*>(text), length);
        for (char& ch : s)
            if (ch == '/') ch = '.';
        n = Name::internByteArray(std::string_view(s));
        convertedNames[index] = true;
    } else {
        n = Name::internBytes(text, 0, length);
    }
    resolved[index] = n;
    return n;
}

// A class entry holds only the index of its name. That index comes straight from the file and is
// checked by utf8.
Name* ClassFileManager::className(int32_t index) {
    checkedIndex(index, 7);
    size_t at = offsets[index] + 1;
    return utf8(readBuffer[at] << 8 | readBuffer[at + 1], true);
}

// Turns the name in a class entry into a ClassSymbol, or into a Type when the name is an array or
// descriptor form; callers find out which by dynamic_cast. For "[Ljava.lang.String;" the bracket
// is removed first, then the L and the semicolon, the class symbol for java.lang.String is made,
// and the result is the array of its type.
SlotObject* ClassFileManager::classReference(Name* n, bool array) {
    std::string text = n->str();
    if (!text.empty() && text[0] == '[') {
        // Digits after a bracket are passed over, as in parseDescriptor, so "[3I" gives the same
        // type as "[I".
        size_t i = 1;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++;
        SlotObject* element = classReference(Name::internByteArray(text.substr(i)), true);
        Type* t = dynamic_cast<Type*>(element);
        if (t == nullptr) t = static_cast<ClassSymbol*>(element)->type;
        return ArrayType::of(t);
    }
    if (!text.empty() && text.back() == ';') {
        if (text.size() < 2) badSignature(text, 0);
        SlotObject* inner =
            classReference(Name::internByteArray(text.substr(1, text.size() - 2)), false);
        Type* t = dynamic_cast<Type*>(inner);
        return t != nullptr ? t : static_cast<ClassSymbol*>(inner)->type;
    }
    if (array) {
        size_t pos = 0;
        Type* t = parseDescriptor(text, pos);
        return t;
    }
    // For java.lang.String the last dot is at 9: the package is java.lang and the simple name
    // starts at 10. A name without a dot asks getPackage for a null name.
    int32_t dot = n->lastIndexOf('.');
    ClassSymbol* owner = getPackage(dot < 0 ? nullptr : n->substring(0, dot));
    return ClassSymbol::newClassSymbol(0, n->substring(dot + 1, n->length()), owner);
}

// Shows at most ten characters from the place of the error. The position is clamped to the text's
// length because substr throws its own exception for a start beyond the end.
void ClassFileManager::badSignature(const std::string& text, size_t pos) {
    formatError("bad signature: " + text.substr(pos < text.size() ? pos : text.size(), 10));
}

// Reads one type starting at pos and leaves pos just after it, calling itself for elements,
// parameters and results. "(I[J)V" collects int and array of long, then reads void as the result
// and ends with pos at 6.
Type* ClassFileManager::parseDescriptor(const std::string& text, size_t& pos) {
    if (pos >= text.size()) badSignature(text, pos);
    switch (text[pos]) {
        case '(': {
            // argumentTypes is a stack shared by all calls. Each method descriptor uses only the
            // part above base and cuts the stack back to base afterwards, so parameters that an
            // enclosing call has collected stay in place.
            size_t base = argumentTypes.size();
            pos++;
            while (pos < text.size() && text[pos] != ')')
                argumentTypes.push_back(parseDescriptor(text, pos));
            if (pos >= text.size()) badSignature(text, base);
            pos++;
            std::vector<Type*> args(argumentTypes.begin() + static_cast<ptrdiff_t>(base),
                                    argumentTypes.end());
            argumentTypes.resize(base);
            Type* result = parseDescriptor(text, pos);
            // A descriptor says nothing about exceptions, so the thrown list starts out null.
            // readMethod builds the type again when it meets an Exceptions attribute.
            return MethodType::of(args, result, nullptr);
        }
        case 'B':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kByte];
        case 'C':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kChar];
        case 'D':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kDouble];
        case 'F':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kFloat];
        case 'I':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kInt];
        case 'J':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kLong];
        case 'S':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kShort];
        case 'V':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kVoid];
        case 'Z':
            pos++;
            return TypeEnvironment::typeByTag[TypeTags::kBoolean];
        case 'L': {
            // The class name lies between the L and the semicolon. A missing semicolon and the
            // empty name "L;" are both rejected. The name goes to enterClass as it stands, so
            // callers pass descriptors already converted to dots.
            size_t end = text.find(';', pos);
            if (end == std::string::npos || end == pos + 1) badSignature(text, pos);
            Name* n = Name::internByteArray(std::string_view(text).substr(pos + 1, end - pos - 1));
            pos = end + 1;
            return enterClass(n)->type;
        }
        case '[': {
            pos++;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') pos++;
            return ArrayType::of(parseDescriptor(text, pos));
        }
        default:
            badSignature(text, pos);
    }
}

// The whole text must be one type. In "II" the parse stops after the first letter with pos at 1,
// and the leftover character makes it a bad signature.
Type* ClassFileManager::parseType(Name* descriptor) {
    std::string text = descriptor->str();
    size_t pos = 0;
    Type* t = parseDescriptor(text, pos);
    if (pos != text.size()) badSignature(text, pos);
    return t;
}

// Builds the object for an entry on first use and caches it, so later requests for the same index
// get the same object. Index 0, an index past the pool and the second slot of a long or double
// give null. Member entries lead only to tags 7 and 12, and those only to tag 1, so a chain of
// pool references cannot loop.
SlotObject* ClassFileManager::poolEntry(int32_t index) {
    if (index == 0 || static_cast<size_t>(index) >= offsets.size() || offsets[index] == 0)
        return nullptr;
    if (resolved[index] != nullptr) return resolved[index];
    size_t at = offsets[index] + 1;
    const uint8_t* b = readBuffer.data() + at;
    // The bytes are widened to unsigned before shifting; a first byte of 0x80 or more, left as an
    // int, would be shifted into the sign bit.
    auto be32 = [](const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    };
    auto be16 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); };
    SlotObject* e = nullptr;
    switch (tagAt(index)) {
        case 1:
            return utf8(index, false);
        case 2:
            // The pool scan steps over an entry with tag 2, so a file containing one fails only
            // when that entry is asked for.
            throw CompilerFault("can't read unicode strings in class files");
        case 3:
            e = IntConstantType::of(TypeTags::kInt, static_cast<int32_t>(be32(b)));
            break;
        case 4: {
            uint32_t bits = be32(b);
            float f;
            // Copies the bit pattern without a numeric conversion: 0x3F800000 becomes 1.0.
            std::memcpy(&f, &bits, 4);
            e = FloatConstantType::of(TypeTags::kFloat, f);
            break;
        }
        case 5:
        case 6: {
            // The high word comes first. Tags 5 and 6 have the same layout and differ only in how
            // the 64 bits are taken.
            uint64_t bits = static_cast<uint64_t>(be32(b)) << 32 | be32(b + 4);
            if (tagAt(index) == 5) {
                e = LongConstantType::of(TypeTags::kLong, static_cast<int64_t>(bits));
            } else {
                double d;
                std::memcpy(&d, &bits, 8);
                e = DoubleConstantType::of(TypeTags::kDouble, d);
            }
            break;
        }
        case 7:
            e = classReference(className(index), false);
            break;
        case 8:
            e = StringConstantType::of(TypeTags::kClass,
                                       utf8(checkedIndex(be16(b), 1), false)->toString());
            break;
        case 9:
        case 10:
        case 11: {
            // The referenced tags are checked before the entries are resolved, which is what makes
            // the cast to NameAndTypeEntry valid.
            SlotObject* owner = poolEntry(checkedIndex(be16(b), 7));
            auto* nt = static_cast<NameAndTypeEntry*>(poolEntry(checkedIndex(be16(b + 2), 12)));
            Symbol* ownerSymbol = dynamic_cast<Symbol*>(owner);
            // The owner can be an array such as "[I", for which classReference gives a Type and
            // not a symbol; the type's own symbol then serves as owner.
            if (ownerSymbol == nullptr) ownerSymbol = static_cast<Type*>(owner)->typeSymbol;
            Type* t = parseType(nt->descriptor);
            if (tagAt(index) == 9)
                e = new VariableSymbol(0, nt->name, t, ownerSymbol);
            else
                e = new MethodSymbol(0, nt->name, t, ownerSymbol);
            break;
        }
        case 12:
            // The descriptor is converted to dots because parseType later enters the class names
            // in it; the member name is taken unconverted.
            e = new NameAndTypeEntry(utf8(checkedIndex(be16(b), 1), false),
                                     utf8(checkedIndex(be16(b + 2), 1), true));
            break;
    }
    resolved[index] = e;
    return e;
}

// Leaves readPos at the first byte of the attribute's contents. Since the length is checked here,
// the end that callers compute from it lies inside the file, and they may move readPos there
// without another check.
uint32_t ClassFileManager::attributeHead(Name*& name) {
    name = utf8(checkedIndex(u2(), 1), false);
    uint32_t length = u4();
    if (length > readLength - readPos) formatError("truncated class file");
    return length;
}

// Reads the parts in file order. The pool scan records only where entries start, because an entry
// may refer to one that comes later; entries are resolved when something asks for them.
void ClassFileManager::readClassFile(ClassSymbol* c) {
    if (u4() != 0xCAFEBABE) formatError("bad class file");
    uint16_t minor = u2();
    uint16_t major = u2();
    // Accepts major version 45 with a minor version of 3 or higher.
    if (major != 45 || minor < 3)
        formatError("class file has wrong version " + std::to_string(major) + "." +
                    std::to_string(minor) + ", should be 45.3");
    uint16_t count = u2();
    // The count is one more than the highest index, since index 0 is unused. The two caches are
    // emptied with the offsets; otherwise an index would return an object from the class read
    // before.
    offsets.assign(count, 0);
    resolved.assign(count, nullptr);
    convertedNames.assign(count, false);
    for (uint32_t i = 1; i < count; i++) {
        offsets[i] = static_cast<uint32_t>(readPos);
        int tag = u1();
        switch (tag) {
            case 1:
            case 2:
                skip(u2());
                break;
            case 3:
            case 4:
            case 9:
            case 10:
            case 11:
            case 12:
                skip(4);
                break;
            case 5:
            case 6:
                skip(8);
                // A long or double takes two indexes: with one at 5, the next entry is 7. Slot 6
                // keeps offset 0, so checkedIndex refuses any reference to it.
                i++;
                break;
            case 7:
            case 8:
                skip(2);
                break;
            default:
                formatError("bad constant pool tag: " + std::to_string(tag) + " at " +
                            std::to_string(offsets[i]));
        }
    }
    // A long or double in the last slot claims a slot the pool does not have.
    if (offsets.size() > 1 && readPos > readLength) formatError("truncated class file");

    c->flags = u2();
    Name* found = className(u2());
    // Interned names are compared by pointer. On a mismatch the class is taken out of the table
    // first, since formatError does not return and the half-read symbol would otherwise stay
    // there.
    if (found != c->fullName()) {
        CompilerContext::instance().classes.erase(c->fullName());
        formatError("class file: " + c->fullName()->str() +
                    " contains wrong class: " + found->str());
    }
    uint16_t superIndex = u2();
    // Index 0 means no superclass, as in java.lang.Object.
    c->superclass = superIndex == 0 ? nullptr : enterClass(className(superIndex));
    uint16_t interfaceCount = u2();
    c->interfaces.clear();
    for (uint32_t i = 0; i < interfaceCount; i++)
        c->interfaces.push_back(enterClass(className(u2())));
    uint16_t fields = u2();
    for (uint32_t i = 0; i < fields; i++) readField(c);
    uint16_t methods = u2();
    for (uint32_t i = 0; i < methods; i++) readMethod(c);
    uint16_t attributes = u2();
    for (uint32_t i = 0; i < attributes; i++) {
        Name* name;
        uint32_t length = attributeHead(name);
        // The stated length decides where the next attribute starts. A branch may read less than
        // that, or nothing, and the cursor still jumps to end; reading more is a format error.
        size_t end = readPos + length;
        if (name == sourceFile) {
            c->sourceFileName = utf8(checkedIndex(u2(), 1), false);
        } else if (name == deprecated) {
            c->flags |= SymbolFlags::kDeprecatedClassFile;
        } else if (name == innerClasses) {
            readInnerClasses(c);
        } else {
            unknownAttribute(name);
        }
        if (readPos > end) formatError("bad attribute length: " + name->str());
        readPos = end;
    }
    if (CompilerContext::instance().options.keepConstantPool) {
        // Resolves each entry now and keeps it at its own index. Index 0 and the second slots of
        // longs and doubles stay null.
        std::vector<SlotObject*> entries(count, nullptr);
        for (int32_t i = 1; i < count; i++) entries[i] = poolEntry(i);
        c->constantPool = new ConstantPoolBuilder(std::move(entries));
    }
}

// Reads one field and enters it in c's members once its attributes are applied. The u2 calls must
// keep this order, since each one moves the cursor.
void ClassFileManager::readField(ClassSymbol* c) {
    int flags = u2();
    Name* name = utf8(checkedIndex(u2(), 1), false);
    Type* type = parseType(utf8(checkedIndex(u2(), 1), true));
    auto* v = new VariableSymbol(flags, name, type, c);
    uint16_t attributes = u2();
    for (uint32_t i = 0; i < attributes; i++) {
        Name* attribute;
        uint32_t length = attributeHead(attribute);
        size_t end = readPos + length;
        if (attribute == constantValue) {
            uint16_t index = u2();
            // An unusable index becomes tag 0 and fails the test below, which lets through only
            // tags 3 to 6 and 8. For these poolEntry returns a constant type, so the cast to Type
            // holds.
            int tag =
                index != 0 && index < offsets.size() && offsets[index] != 0 ? tagAt(index) : 0;
            if (tag < 3 || (tag > 6 && tag != 8))
                formatError("bad constant pool index: " + std::to_string(index));
            // The entry is turned into a constant of the field's own type, since a boolean or
            // short field has its value stored as an int entry. Null means that the value does not
            // fit the declared type.
            Type* constant = static_cast<Type*>(poolEntry(index))->constantAs(type->tag);
            if (constant == nullptr) formatError("bad constant value: " + name->str());
            // The constant is carried by the field's type; there is no separate value.
            v->type = constant;
        } else if (attribute == synthetic) {
            v->flags |= SymbolFlags::kSynthetic;
        } else if (attribute == deprecated) {
            v->flags |= SymbolFlags::kDeprecatedClassFile;
        } else {
            unknownAttribute(attribute);
        }
        if (readPos > end) formatError("bad attribute length: " + attribute->str());
        readPos = end;
    }
    c->members->enter(v);
}

void ClassFileManager::readMethod(ClassSymbol* c) {
    int flags = u2();
    Name* name = utf8(checkedIndex(u2(), 1), false);
    Type* type = parseType(utf8(checkedIndex(u2(), 1), true));
    // A field descriptor such as "I" parses without error, so the kind of type is checked before
    // argTypes and resultType are used.
    if (type->tag != TypeTags::kMethod) formatError("bad signature: " + type->typeSig());
    auto* m = new MethodSymbol(flags, name, type, c);
    uint16_t attributes = u2();
    for (uint32_t i = 0; i < attributes; i++) {
        Name* attribute;
        uint32_t length = attributeHead(attribute);
        size_t end = readPos + length;
        if (attribute == exceptions) {
            uint16_t n = u2();
            // Each class is put in front of the list, so the list runs opposite to the file: A, B
            // is kept as B, A.
            TypeList* thrown = nullptr;
            for (uint32_t k = 0; k < n; k++)
                thrown = new TypeList(enterClass(className(u2()))->type, thrown);
            m->type = MethodType::of(*type->argTypes(), type->resultType(), thrown);
        } else if (attribute == synthetic) {
            m->flags |= SymbolFlags::kSynthetic;
        } else if (attribute == deprecated) {
            m->flags |= SymbolFlags::kDeprecatedClassFile;
        } else if (attribute != code) {
            // Code does not come here, though nothing reads it either: the jump to end passes over
            // the method's body.
            unknownAttribute(attribute);
        }
        if (readPos > end) formatError("bad attribute length: " + attribute->str());
        readPos = end;
    }
    c->members->enter(m);
}

// Records how nested classes are named and makes those whose outer class is c members of c.
void ClassFileManager::readInnerClasses(ClassSymbol* c) {
    uint16_t n = u2();
    for (uint32_t i = 0; i < n; i++) {
        // All four values are read before a row can be skipped, so the next row starts at the
        // right byte.
        uint16_t innerIndex = u2();
        uint16_t outerIndex = u2();
        uint16_t nameIndex = u2();
        int flags = u2();
        // Local and anonymous classes have no outer class (index 0) and anonymous ones no
        // simple name: they are not members of anything, so there is nothing to record.
        if (innerIndex == 0 || outerIndex == 0 || nameIndex == 0) continue;
        Name* innerName = className(innerIndex);
        Name* outerName = className(outerIndex);
        // A class cannot be nested in itself: such a row would make the class its own owner.
        if (innerName == outerName) continue;
        // c is used directly when the row names it, so the comparison with c below works whatever
        // symbol the pool entry would give.
        ClassSymbol* outer =
            outerName == c->fullName() ? c : dynamic_cast<ClassSymbol*>(poolEntry(outerIndex));
        if (outer == nullptr) continue;  // an array named as outer class: no member relation
        Name* simpleName = utf8(checkedIndex(nameIndex, 1), false);
        // A later row for the same inner class replaces the earlier one. Rows for classes outside
        // c are recorded too, but do not change c's members.
        TypeEnvironment::nestedClasses[innerName] = new ClassNaming(outer, simpleName, flags);
        if (outer == c) {
            ClassSymbol* inner = enterClass(innerName);
            // Class files of different builds can name each other as outer classes: a class
            // that already encloses c is not made a member of it (no ring of owners).
            bool enclosesC = false;
            for (Symbol* s = c; s && !enclosesC; s = s->owner) enclosesC = s == inner;
            if (enclosesC) continue;
            // The member is a copy under the simple name, while the class itself keeps its full
            // name and gets c as owner.
            c->members->enterOnce(inner->copyFor(simpleName));
            inner->owner = c;
        }
    }
}

}  // namespace kavo
