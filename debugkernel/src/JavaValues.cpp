// Java values: details, members, texts, types and new values.
#include "JavaValues.h"

#include <cstring>
#include <unordered_set>

#include "JavaNumberText.h"
#include "JavaText.h"
#include "JavaVmLayout.h"

namespace dbk {

using namespace jvl;

namespace {
// Turns addresses in the debuggee's memory into values that can be browsed, shown and changed. A
// value starts as a location and a descriptor; setUpDetails reads the two-word object handle
// behind a reference, attaches object or array details and replaces the declared descriptor with
// the runtime one. memberCount and member build on those details, creating them and an object's
// member list on first use. format sends simple kinds to the number formatters and unwraps strings
// and java.lang wrappers through the same member calls, while parse writes simple values back.
// Each value caches its own details, so a later change in memory shows only after setUpDetails
// runs again.
constexpr int kValueDepth = 8;  // "value" members followed at most this deep
}

// The low two bits of a nonzero code are the base-2 logarithm of the element size, and callers
// depend on it through 1 << (code & 3): 'S' gives 9, 9 & 3 is 1, so 2 bytes; 'J' gives 11, so 8
// bytes.
uint32_t javaTypeCode(char letter) {
    switch (letter) {
        case '[':
        case 'L': return 2;
        case 'Z': return 4;
        case 'C': return 5;
        case 'F': return 6;
        case 'D': return 7;
        case 'B': return 8;
        case 'S': return 9;
        case 'I': return 10;
        case 'J': return 11;
        default: return 0;
    }
}

// Codes 2 and 3 both answer 'L', though javaTypeCode yields only 2. Codes 0, 1 and those from 12
// up have no letter.
char javaCodeLetter(uint32_t code) {
    static const char table[] = "\0\0LLZCFDBSIJ";
    return code < 12 ? table[code] : '\0';
}

// The leading 'A' marks the class itself rather than an instance, so setUpDetails takes valueClass
// directly and reads no object handle from memory.
JavaVarInfo JavaValues::classValue(JavaClass* c) {
    JavaVarInfo v;
    v.name = c->name;
    v.descriptor = "A" + c->name;
    v.flags = JavaVarInfo::CLASS_VALUE;
    v.located = true;
    v.location = c->handle;
    v.valueClass = c;
    return v;
}

// The index must be valid in both cache vectors, as it is not checked here. The cached location is
// a slot number until it is turned into an address: slot 3 with base 0x1000 becomes 0x100C. A
// range with start 10 and length 5 covers pc 10 to 14; the 64-bit sum cannot wrap.
JavaVarInfo JavaValues::localInFrame(const JavaLocalVarCache& cache, int index, uint32_t base,
                                     uint32_t pc) {
    JavaVarInfo v = cache.vars[size_t(index)];
    uint64_t start = cache.ranges[size_t(index)].first, len = cache.ranges[size_t(index)].second;
    uint32_t slot = v.location;
    v.located = len >= 1 && start <= pc && pc < start + len;
    v.location = v.located ? base + slot * 4 : 0;
    return v;
}

void JavaValues::setUpDetails(JavaVarInfo& v) {
    v.details.reset();
    if (!v.located || v.descriptor.empty()) return;
    char k = v.descriptor[0];
    if (k == 'A') {
        auto o = std::make_unique<JavaObjectInfo>();
        o->cls = v.valueClass;
        if (o->cls) files_.readFields(o->cls);
        v.details = std::move(o);
        return;
    }
    if (k != 'L' && k != '[') return;
    uint32_t handle = v.location, h[2];
    // The location is either the handle itself or the address of a slot holding it. When a read
    // fails, empty object details are attached, so the value has no members and callers testing
    // for missing details do not retry. A null reference gets no details at all.
    if (!v.locationIsHandle && !mem_.u32(v.location, handle)) {
        v.details = std::make_unique<JavaObjectInfo>();
        return;
    }
    if (handle == 0) return;  // null
    if (!mem_.read(handle, h, 8)) {
        v.details = std::make_unique<JavaObjectInfo>();
        return;
    }
    // A nonzero element code marks an array. For example, 106 is 3 << 5 | 10: three ints of 4
    // bytes each. For a plain object these bits are zero and the whole word is the method table's
    // address.
    uint32_t code = h[1] & kArrayCodeMask;
    if (code) {
        auto a = std::make_unique<JavaArrayInfo>();
        a->length = h[1] >> kArrayLengthShift;
        a->elementSize = 1u << (code & 3);
        a->storage = h[0];
        char letter = javaCodeLetter(code);
        std::string elem;
        if (code == 2) {
            // A reference array keeps its element class handle in the word after the last element,
            // at storage + 12 for length 3. The 64-bit address keeps a huge length from wrapping
            // round to low memory. If no class is found, the declared element type is used, then
            // java.lang.Object.
            uint32_t clsHandle;
            uint64_t at = uint64_t(h[0]) + uint64_t(a->length) * 4;
            JavaClass* ec = nullptr;
            if (at + 4 <= 0x100000000ull && mem_.u32(uint32_t(at), clsHandle))
                ec = files_.classByHandle(clsHandle);
            if (ec)
                elem = "L" + ec->name;
            else if (v.descriptor.size() > 1 && v.descriptor[0] == '[')
                elem = v.descriptor.substr(1);
            else
                elem = "Ljava.lang.Object";
        } else if (letter) {
            elem = std::string(1, letter);
        }
        if (!elem.empty() && v.descriptor != "[" + elem) v.descriptor = "[" + elem;
        a->elementDescriptor = v.descriptor.substr(1);
        v.details = std::move(a);
        return;
    }
    auto o = std::make_unique<JavaObjectInfo>();
    o->storage = h[0];
    uint32_t clsHandle;
    // The first word of the method table is the class handle, which gives the object's real class.
    // A variable declared as Object but holding a String is thus described as a String from here
    // on, and format relies on that.
    if (mem_.u32(h[1], clsHandle)) o->cls = files_.classByHandle(clsHandle);
    if (o->cls) {
        files_.readFields(o->cls);
        if (v.descriptor != "L" + o->cls->name) v.descriptor = "L" + o->cls->name;
    }
    v.details = std::move(o);
}

// Members come in the order own class, superclasses, then interfaces, so a name search meets the
// most derived field first. Rebuilding the list invalidates pointers that member handed out
// earlier.
void JavaValues::makeMembers(JavaObjectInfo& o) {
    o.members.clear();
    o.membersMade = true;
    if (!o.cls) return;
    bool classValue = o.storage == 0;
    // The guard bounds the walk, since a superclass chain read from a damaged debuggee might loop.
    WalkGuard supers(JavaLimits::kSuperclasses);
    for (JavaClass* c = o.cls; c && supers.visit(c->record);
         c = o.includeSuper ? files_.superclass(c) : nullptr) {
        if (!files_.readFields(c)) continue;
        for (const JavaVarInfo& f : c->fields) {
            bool isStatic = f.flags & JavaVarInfo::STATIC;
            if (classValue && !isStatic) continue;
            o.members.push_back(f);
            // An instance field's location is an offset within the object, so the storage address
            // is added to the copy. A static's location is kept as it stands.
            if (!isStatic) o.members.back().location = o.storage + f.location;
        }
        if (!o.includeSuper) break;
    }
    if (!o.includeInterfaces) return;
    WalkGuard seen(JavaLimits::kInterfaces);
    // Starts from the interfaces of the object's own class and follows those they extend;
    // interfaces named only by a superclass are not collected. The guard also makes an interface
    // reached by two paths contribute its fields once.
    std::vector<JavaClass*> work(files_.interfacesOf(o.cls));
    while (!work.empty()) {
        JavaClass* i = work.back();
        work.pop_back();
        if (!seen.visit(i->record)) continue;
        if (files_.readFields(i))
            for (const JavaVarInfo& f : i->fields) o.members.push_back(f);
        for (JavaClass* j : files_.interfacesOf(i)) work.push_back(j);
    }
}

// Has an effect only once object details exist, and the next memberCount rebuilds the list. A
// later setUpDetails creates fresh details with both flags on again.
void JavaValues::setInclude(JavaVarInfo& v, bool supers, bool interfaces) {
    auto* o = dynamic_cast<JavaObjectInfo*>(v.details.get());
    if (!o) return;
    if (o->includeSuper != supers || o->includeInterfaces != interfaces) {
        o->includeSuper = supers;
        o->includeInterfaces = interfaces;
        o->members.clear();
        o->membersMade = false;
    }
}

uint32_t JavaValues::memberCount(JavaVarInfo& v) {
    if (!v.details) setUpDetails(v);
    if (auto* o = dynamic_cast<JavaObjectInfo*>(v.details.get())) {
        if (!o->membersMade) makeMembers(*o);
        return uint32_t(o->members.size());
    }
    if (auto* a = dynamic_cast<JavaArrayInfo*>(v.details.get())) return a->length;
    return 0;
}

// The pointer stays owned by the details of v. For an array it is the single scratch element, so
// the next call on the same array overwrites it; copy the element if two are needed at once.
JavaVarInfo* JavaValues::member(JavaVarInfo& v, uint32_t i) {
    if (i >= memberCount(v)) return nullptr;
    if (auto* o = dynamic_cast<JavaObjectInfo*>(v.details.get())) return &o->members[i];
    auto* a = dynamic_cast<JavaArrayInfo*>(v.details.get());
    JavaVarInfo e;
    e.name.assign(1, '[');
    e.name += std::to_string(i);
    e.name += ']';
    e.descriptor = a->elementDescriptor;
    e.location = a->storage + i * a->elementSize;
    e.located = true;
    // Tells parse to write the true element size instead of a whole slot, which would spill into
    // the neighbouring elements.
    e.element = true;
    e.flags = uint16_t(v.flags & JavaVarInfo::FINAL);
    if (!e.descriptor.empty() && (e.descriptor[0] == 'L' || e.descriptor[0] == '['))
        e.flags |= JavaVarInfo::OBJECT;
    a->scratch = e;
    setUpDetails(a->scratch);
    return &a->scratch;
}

int32_t JavaValues::displayKind(const JavaVarInfo& v) {
    if (!v.located) return 4;
    char k = v.descriptor.empty() ? 0 : v.descriptor[0];
    // Arrays are tested before the final flag, so a final array still answers 2.
    if (k == '[') return 2;
    if (k == 'L' || k == 'A' || (v.flags & JavaVarInfo::FINAL)) return 0;
    return 8;
}

bool JavaValues::readValue(const JavaVarInfo& v, void* buf, uint32_t size) {
    return v.located && mem_.read(v.location, buf, size);
}

bool JavaValues::charArrayText(uint32_t arrayHandle, uint32_t offset, uint64_t count, bool whole,
                               std::string& out) {
    uint32_t h[2];
    if (!mem_.read(arrayHandle, h, 8) || (h[1] & kArrayCodeMask) != 5) return false;
    uint32_t len = h[1] >> kArrayLengthShift;
    if (whole) offset = 0, count = len;
    // Clamping the offset first keeps len - offset from going below zero. With length 10, offset 8
    // and count 5, two characters remain.
    if (offset > len) offset = len;
    if (count > len - offset) count = len - offset;
    uint64_t take = count < JavaLimits::kTextChars ? count : JavaLimits::kTextChars;
    std::vector<uint16_t> chars(size_t(take) + 1);
    if (take && !mem_.read(h[0] + offset * 2, chars.data(), take * 2)) return false;
    // Passes the full count although only the first kTextChars characters were read: that is how
    // the converter learns the text was longer and adds the cut mark.
    out = javaCharsToText(chars.data(), size_t(count), JavaLimits::kTextChars);
    return true;
}

// Needs the details set up beforehand. The fields found here hold offsets, so the object's storage
// is added by hand. Without both an offset and a count field, the whole character array is the
// text.
bool JavaValues::stringText(JavaVarInfo& v, std::string& out) {
    auto* o = dynamic_cast<JavaObjectInfo*>(v.details.get());
    if (!o || !o->cls || !files_.readFields(o->cls)) return false;
    const JavaVarInfo *value = nullptr, *offset = nullptr, *count = nullptr;
    for (const JavaVarInfo& f : o->cls->fields) {
        if (f.flags & JavaVarInfo::STATIC) continue;
        if (f.name == "value") value = &f;
        if (f.name == "offset") offset = &f;
        if (f.name == "count") count = &f;
    }
    uint32_t arr, off = 0, cnt = 0;
    if (!value || !mem_.u32(o->storage + value->location, arr)) return false;
    if (arr == 0) return false;
    bool whole = !offset || !count;
    if (!whole && (!mem_.u32(o->storage + offset->location, off) ||
                   !mem_.u32(o->storage + count->location, cnt)))
        return false;
    // A negative offset or count gives an empty quoted text rather than a huge unsigned range.
    if (int32_t(off) < 0 || int32_t(cnt) < 0) off = cnt = 0;
    std::string text;
    if (!charArrayText(arr, off, cnt, whole, text)) return false;
    out = "\"" + text + "\"";
    return true;
}

bool JavaValues::format(JavaVarInfo& v, bool hex, std::string& out) {
    out.clear();
    if (!v.located || v.descriptor.empty()) return false;
    char k = v.descriptor[0];
    uint8_t b[8] = {};
    switch (k) {
        case 'B':
        case 'S':
        case 'I': {
            uint32_t size = 1u << (javaTypeCode(k) & 3);
            if (!readValue(v, b, size)) return false;
            int32_t x = k == 'B' ? int8_t(b[0]) : k == 'S' ? int16_t(b[0] | b[1] << 8) : 0;
            if (k == 'I') std::memcpy(&x, b, 4);
            out = formatJavaInt(x, hex);
            return true;
        }
        case 'C': {
            if (!readValue(v, b, 2)) return false;
            out = formatJavaChar(uint16_t(b[0] | b[1] << 8), hex);
            return true;
        }
        case 'Z':
            if (!readValue(v, b, 1)) return false;
            out = b[0] ? "true" : "false";
            return true;
        case 'F': {
            float f;
            if (!readValue(v, &f, 4)) return false;
            out = formatJavaFloat(f);
            return true;
        }
        case 'D': {
            double d;
            if (!readValue(v, &d, 8)) return false;
            out = formatJavaDouble(d);
            return true;
        }
        case 'J': {
            int64_t j;
            if (!readValue(v, &j, 8)) return false;
            out = formatJavaLong(j, hex);
            return true;
        }
        case 'L':
        case '[': {
            uint32_t handle = v.location;
            if (!v.locationIsHandle && !mem_.u32(v.location, handle)) return false;
            if (handle == 0) {
                out = "null";
                return true;
            }
            if (!v.details) setUpDetails(v);
            // Tests the descriptor again instead of k, because setting up the details may have
            // shown that a variable declared as an object holds an array.
            if (v.descriptor[0] == '[') {
                auto* a = dynamic_cast<JavaArrayInfo*>(v.details.get());
                out = a && a->length ? "{...}" : "{}";
                return true;
            }
            break;
        }
        case 'A':
            if (!v.details) setUpDetails(v);
            break;
        default:
            return true;  // an empty text
    }
    // Objects and class values.
    static thread_local int depth = 0;
    // Wrappers show their content: an Integer holding 42 prints as 42, not as braces. The depth
    // limit ends chains of "value" members that lead back to themselves; at the limit, or when the
    // inner value cannot be read, the braces below are used.
    if (v.descriptor.rfind("Ljava.lang.", 0) == 0 && depth < kValueDepth) {
        if (v.descriptor == "Ljava.lang.String") {
            if (stringText(v, out)) return true;
        } else {
            uint32_t n = memberCount(v);
            for (uint32_t i = 0; i < n; ++i) {
                JavaVarInfo* m = member(v, i);
                if (m->name != "value") continue;
                ++depth;
                bool ok = format(*m, hex, out);
                --depth;
                if (ok) return true;
                break;
            }
        }
    }
    out = memberCount(v) ? "{...}" : "{}";
    return true;
}

std::string JavaValues::typeText(const JavaVarInfo& v) {
    const std::string& d = v.descriptor;
    if (d.empty()) return "<unknown>";
    switch (d[0]) {
        case 'A': return "class";
        case 'B': return "byte";
        case 'C': return "char";
        case 'D': return "double";
        case 'F': return "float";
        case 'I': return "int";
        case 'J': return "long";
        case 'S': return "short";
        case 'Z': return "boolean";
        case 'L': {
            std::string n = d.substr(1);
            if (n.rfind("java.lang.", 0) == 0) n = n.substr(10);
            return n;
        }
        // The known length goes into the first pair of brackets only, so "[[I" with length 3 reads
        // int[3][]. Without array details that pair stays empty.
        case '[': {
            size_t dims = 0;
            while (dims < d.size() && d[dims] == '[') ++dims;
            JavaVarInfo elem;
            elem.descriptor = d.substr(dims);
            std::string t = typeText(elem) + "[";
            if (auto* a = dynamic_cast<const JavaArrayInfo*>(v.details.get()))
                t += std::to_string(a->length);
            t += "]";
            for (size_t i = 1; i < dims; ++i) t += "[]";
            return t;
        }
        default: return "<unknown>";
    }
}

bool JavaValues::parse(JavaVarInfo& v, const std::string& text) {
    // A value whose location is the handle itself has no slot that could take a new value, so it
    // is refused.
    if (!v.located || text.empty() || v.descriptor.empty() || v.locationIsHandle) return false;
    char k = v.descriptor[0];
    uint64_t bits;
    if (!parseJavaValue(k, text, bits)) return false;
    uint32_t size;
    if (k == 'J' || k == 'D')
        size = 8;
    else if (v.element)
        size = 1u << (javaTypeCode(k) & 3);
    else
        size = 4;  // locals and fields are whole 4-byte slots
    uint8_t b[8];
    // Lays the bits out lowest byte first, as the debuggee stores them: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
    return mem_.write(v.location, b, size);
}

}  // namespace dbk
