// Class-file reader: checks the format strictly and builds a ClassFile; skips unneeded attributes.
#include <cstring>

#include "ClassFile.h"

namespace javavm {
namespace {

// Turns the bytes of a class file into a ClassFile in one forward pass over a bounds-checked
// cursor, which throws when the input runs short. The constant pool is read first because later
// names and class references are indexes into it, resolved through entry and utf8, which check
// both index and tag. Members follow, then the class attributes, and each attribute loop compares
// the cursor with the declared end of the attribute. A format fault leaves as a ClassFileError, so
// the caller never receives a half-built ClassFile.
class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    uint8_t u1() {
        need(1);
        return p_[pos_++];
    }
    uint16_t u2() {
        need(2);
        // Class files are big-endian: the bytes 0x01 0x02 give 0x0102.
        uint16_t v = uint16_t(p_[pos_] << 8 | p_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t u4() {
        need(4);
        // The casts come before the shifts so that a top byte of 0x80 or more is not shifted into
        // the sign bit of an int.
        uint32_t v = uint32_t(p_[pos_]) << 24 | uint32_t(p_[pos_ + 1]) << 16 |
                     uint32_t(p_[pos_ + 2]) << 8 | p_[pos_ + 3];
        pos_ += 4;
        return v;
    }
    const uint8_t* bytes(size_t n) {
        need(n);
        const uint8_t* r = p_ + pos_;
        pos_ += n;
        return r;
    }
    size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ == n_; }

  private:
    void need(size_t k) {
        // Compares k with the bytes left instead of adding it to pos_, so a huge length cannot
        // wrap round. Since pos_ never passes n_, the subtraction cannot wrap either.
        if (k > n_ - pos_) throw ClassFileError("truncated class file");
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

// Rejects index 0, an index past the pool and an entry of another kind. The spare slot after a
// long or double keeps tag 0, which no caller asks for, so it is refused too. The reference points
// into cf.pool and stays valid because the pool is not resized after readPool has sized it.
const CpEntry& entry(const ClassFile& cf, uint16_t index, uint8_t tag, const char* what) {
    if (index == 0 || index >= cf.pool.size() || cf.pool[index].tag != tag)
        throw ClassFileError(std::string("bad constant index for ") + what);
    return cf.pool[index];
}

const std::string& utf8(const ClassFile& cf, uint16_t index, const char* what) {
    return entry(cf, index, 1, what).text;
}

void readPool(Reader& r, ClassFile& cf) {
    uint16_t count = r.u2();
    if (count == 0) throw ClassFileError("empty constant pool");
    // The stored count is one more than the highest index: a count of 5 means slots 1 to 4.
    cf.pool.assign(count, CpEntry{});
    for (uint16_t i = 1; i < count; ++i) {
        CpEntry& e = cf.pool[i];
        e.tag = r.u1();
        switch (e.tag) {
            case 1: {
                uint16_t len = r.u2();
                const uint8_t* s = r.bytes(len);
                // descriptorArgWords walks the text as a C string, so an embedded NUL would hide
                // whatever follows it.
                if (std::memchr(s, 0, len)) throw ClassFileError("NUL byte in Utf8 constant");
                e.text.assign(reinterpret_cast<const char*>(s), len);
                break;
            }
            case 3:
            case 4:
                e.bits = r.u4();
                break;
            case 5:
            case 6: {
                uint64_t hi = r.u4();
                e.bits = hi << 32 | r.u4();
                // A long or double takes two slots, so the index moves on once more here. With a
                // count of 5, one at slot 3 uses 3 and 4, while one at slot 4 has no second slot
                // and is refused.
                if (++i >= count) throw ClassFileError("long constant in last slot");
                break;
            }
            case 7:
            case 8:
                e.index1 = r.u2();
                break;
            case 9:
            case 10:
            case 11:
            case 12:
                e.index1 = r.u2();
                e.index2 = r.u2();
                break;
            default:
                throw ClassFileError("unsupported constant tag " + std::to_string(e.tag));
        }
    }
    // Cross references are checked once every entry is known.
    for (uint16_t i = 1; i < count; ++i) {
        const CpEntry& e = cf.pool[i];
        switch (e.tag) {
            case 7:
                utf8(cf, e.index1, "class name");
                break;
            case 8:
                utf8(cf, e.index1, "string");
                break;
            case 9:
            case 10:
            case 11:
                // One level of checking is enough: the Class and NameAndType entries named here
                // get their own references checked when this loop visits them.
                entry(cf, e.index1, 7, "member class");
                entry(cf, e.index2, 12, "member name and type");
                break;
            case 12:
                utf8(cf, e.index1, "name");
                utf8(cf, e.index2, "descriptor");
                break;
            default:
                break;
        }
    }
}

void readCode(Reader& r, const ClassFile& cf, MemberInfo& m, uint32_t length) {
    size_t end = r.pos() + length;
    m.hasCode = true;
    m.maxStack = r.u2();
    m.maxLocals = r.u2();
    uint32_t codeLength = r.u4();
    // The upper bound keeps each bytecode offset within the 16-bit pc fields of the tables read
    // below.
    if (codeLength == 0 || codeLength > 65535) throw ClassFileError("bad code length");
    const uint8_t* code = r.bytes(codeLength);
    m.code.assign(code, code + codeLength);
    uint16_t catches = r.u2();
    for (uint16_t i = 0; i < catches; ++i) {
        // Braced initialisers are evaluated left to right, so the four reads fill the fields in
        // file order. Ordinary call arguments would not guarantee that.
        CatchInfo c{r.u2(), r.u2(), r.u2(), r.u2()};
        // endPc is exclusive and may equal the code length, but a handler must start inside the
        // code. For 10 bytes of code the range 4 to 10 is accepted and handler 10 is not.
        if (c.startPc >= c.endPc || c.endPc > codeLength || c.handlerPc >= codeLength)
            throw ClassFileError("bad exception table entry");
        // Catch type 0 catches everything and has no Class entry to check.
        if (c.catchType) entry(cf, c.catchType, 7, "catch type");
        m.catches.push_back(c);
    }
    uint16_t attrs = r.u2();
    for (uint16_t i = 0; i < attrs; ++i) {
        const std::string& name = utf8(cf, r.u2(), "attribute name");
        uint32_t len = r.u4();
        size_t attrEnd = r.pos() + len;
        if (name == "LineNumberTable") {
            uint16_t n = r.u2();
            for (uint16_t k = 0; k < n; ++k) {
                LineInfo li{r.u2(), r.u2()};
                if (li.pc >= codeLength) throw ClassFileError("bad line number entry");
                // Entries are appended, so a method with several line tables ends up with all of
                // them in file order.
                m.lines.push_back(li);
            }
        } else if (name == "LocalVariableTable") {
            uint16_t n = r.u2();
            for (uint16_t k = 0; k < n; ++k) {
                LocalVarInfo lv{r.u2(), r.u2(), r.u2(), r.u2(), r.u2()};
                utf8(cf, lv.nameIndex, "local name");
                utf8(cf, lv.descriptorIndex, "local descriptor");
                m.locals.push_back(lv);
            }
        } else {
            r.bytes(len);  // StackMapTable and the rest are not needed
        }
        // Catches a table whose entry count disagrees with the attribute's length, before the next
        // attribute is read from the wrong place.
        if (r.pos() != attrEnd) throw ClassFileError("attribute length mismatch in " + name);
    }
    if (r.pos() != end) throw ClassFileError("Code attribute length mismatch");
}

void readMembers(Reader& r, ClassFile& cf, std::vector<MemberInfo>& out, bool methods) {
    uint16_t count = r.u2();
    for (uint16_t i = 0; i < count; ++i) {
        MemberInfo m;
        m.access = r.u2();
        m.name = utf8(cf, r.u2(), "member name");
        m.descriptor = utf8(cf, r.u2(), "member descriptor");
        if (methods && descriptorArgWords(m.descriptor) < 0)
            throw ClassFileError("bad method descriptor " + m.descriptor);
        uint16_t attrs = r.u2();
        for (uint16_t k = 0; k < attrs; ++k) {
            const std::string& name = utf8(cf, r.u2(), "attribute name");
            uint32_t len = r.u4();
            size_t attrEnd = r.pos() + len;
            if (methods && name == "Code") {
                if (m.hasCode) throw ClassFileError("two Code attributes");
                readCode(r, cf, m, len);
            } else if (!methods && name == "ConstantValue") {
                m.constantValue = r.u2();
                // An index outside the pool becomes tag 0, which the range test below refuses.
                uint8_t tag = m.constantValue < cf.pool.size() ? cf.pool[m.constantValue].tag : 0;
                // Leaves tags 3 to 6 and 8: the numeric constants and String. Utf8 falls below the
                // range, and Class, tag 7, lies inside it and is excluded by name.
                if (m.constantValue == 0 || tag < 3 || tag > 8 || tag == 7)
                    throw ClassFileError("bad ConstantValue");
            } else {
                r.bytes(len);
            }
            if (r.pos() != attrEnd) throw ClassFileError("attribute length mismatch in " + name);
        }
        out.push_back(std::move(m));
    }
}

// Answers the position just past one field type, or null when there is none: "[[I)" leaves the ')'
// and "L;" fails because its class name is empty. The terminating NUL lands in the default case,
// so text that ends early is malformed, not overrun.
const char* skipFieldType(const char* p) {
    while (*p == '[') ++p;
    switch (*p) {
        case 'B':
        case 'C':
        case 'D':
        case 'F':
        case 'I':
        case 'J':
        case 'S':
        case 'Z':
            return p + 1;
        case 'L': {
            const char* semi = std::strchr(p, ';');
            return semi && semi > p + 1 ? semi + 1 : nullptr;
        }
        default:
            return nullptr;
    }
}

}  // namespace

// Adds up words while stepping from type to type: "(IJ[DLjava/lang/String;)V" gives 1 + 2 + 1 + 1
// = 5.
int descriptorArgWords(const std::string& d) {
    const char* p = d.c_str();
    if (*p++ != '(') return -1;
    int words = 0;
    while (*p != ')') {
        const char* next = skipFieldType(p);
        if (!next) return -1;
        // An array of long or double starts with '[' and is a one-word reference; only a bare J or
        // D takes two.
        words += (next - p == 1 && (*p == 'J' || *p == 'D')) ? 2 : 1;
        p = next;
    }
    ++p;
    // V is accepted only as the return type, and nothing may follow it: "()VI" gives -1.
    if (*p == 'V') return p[1] == 0 ? words : -1;
    const char* end = skipFieldType(p);
    return end && *end == 0 ? words : -1;
}

const std::string& ClassFile::className(uint16_t index) const {
    return utf8(*this, entry(*this, index, 7, "class").index1, "class name");
}

ClassFile parseClassFile(const uint8_t* bytes, size_t length) {
    Reader r(bytes, length);
    ClassFile cf;
    if (r.u4() != 0xCAFEBABE) throw ClassFileError("bad magic number");
    cf.minorVersion = r.u2();
    cf.majorVersion = r.u2();
    if (cf.majorVersion < 45 || cf.majorVersion > 52)
        throw ClassFileError("unsupported class file version " + std::to_string(cf.majorVersion));
    readPool(r, cf);
    cf.access = r.u2();
    cf.name = cf.className(r.u2());
    uint16_t super = r.u2();
    // Index 0 means no superclass, which only java/lang/Object may have.
    if (super)
        cf.superName = cf.className(super);
    else if (cf.name != "java/lang/Object")
        throw ClassFileError("no superclass");
    uint16_t ifaces = r.u2();
    for (uint16_t i = 0; i < ifaces; ++i) {
        uint16_t idx = r.u2();
        // Called only for its check: it throws unless idx names a Class entry, so the stored
        // indexes can be resolved later.
        cf.className(idx);
        cf.interfaces.push_back(idx);
    }
    readMembers(r, cf, cf.fields, false);
    readMembers(r, cf, cf.methods, true);
    uint16_t attrs = r.u2();
    for (uint16_t i = 0; i < attrs; ++i) {
        const std::string& name = utf8(cf, r.u2(), "attribute name");
        uint32_t len = r.u4();
        size_t attrEnd = r.pos() + len;
        if (name == "SourceFile")
            cf.sourceFile = utf8(cf, r.u2(), "source file");
        else
            r.bytes(len);
        if (r.pos() != attrEnd) throw ClassFileError("attribute length mismatch in " + name);
    }
    if (!r.atEnd()) throw ClassFileError("extra bytes after class file");
    // A method must have code unless it is native (0x0100) or abstract (0x0400).
    for (const MemberInfo& m : cf.methods)
        if (!m.hasCode && !(m.access & (0x0100 | 0x0400)))
            throw ClassFileError("method without code: " + m.name);
    return cf;
}

}  // namespace javavm
