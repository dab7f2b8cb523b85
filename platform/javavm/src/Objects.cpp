// Objects, arrays and strings in the arena; instance and assignability tests.
#include <windows.h>

#include <cstring>
#include <map>

#include "Vm.h"

namespace vm {
namespace {
// Builds Java objects, arrays and strings in arena memory and answers type tests on them. Each
// object is one block, a handle followed by its data, and the handle's method-table word holds
// either a method-table address or, for arrays, the length and element type packed together. The
// object and array constructors go through one allocator, and string construction builds on both.
// Strings are converted between UTF-8 and UTF-16, and interning maps equal contents to one handle
// under a lock. The type tests walk the linked class records.
constexpr int32_t maxArrayLength = (1 << 27) - 1;  // the length must fit the method-table word

// Puts the handle and its data in one block, with data pointing just past the handle. The arena
// hands out zeroed memory, so fields and elements start as zero or null without further work.
Handle* allocate(Env* env, uint32_t bytes) {
    auto* h = static_cast<Handle*>(ArenaAlloc(bytes + sizeof(Handle)));
    if (!h) {
        SignalException(env, "java/lang/OutOfMemoryError", nullptr);
        return nullptr;
    }
    h->data = h + 1;
    return h;
}

CRITICAL_SECTION internLock;
std::map<std::u16string, Handle*>* interned;
// Sets up the lock and the map during static initialisation, so InternString must not be called
// from an initialiser that may run earlier. The map is never deleted and so outlives static
// destruction.
struct InternInit {
    InternInit() {
        InitializeCriticalSection(&internLock);
        interned = new std::map<std::u16string, Handle*>;
    }
} internInit;

// A string's data is three words: the char array at 0, the first character's index at 4 and the
// character count at 8. Readers must honour the offset, since the text need not start at element
// 0.
Handle* stringValue(Handle* s, uint32_t& offset, uint32_t& count) {
    Handle* value = reinterpret_cast<Handle*>(slot(s, 0));
    offset = slot(s, 4);
    count = slot(s, 8);
    return value;
}
}  // namespace

uint32_t ElementSize(uint32_t type) {
    switch (type) {
        case VM_T_BOOLEAN:
        case VM_T_BYTE:
            return 1;
        case VM_T_CHAR:
        case VM_T_SHORT:
            return 2;
        case VM_T_DOUBLE:
        case VM_T_LONG:
            return 8;
        // Ints, floats and references all take one 32-bit word.
        default:
            return 4;
    }
}

Handle* NewObject(Env* env, ClassH* cls) {
    VmClassRecord* r = rec(cls);
    Handle* h = allocate(env, r->instanceSize);
    if (h) h->methodTable = reinterpret_cast<uint32_t>(r->methodTable);
    return h;
}

Handle* NewArray(Env* env, uint32_t type, int32_t length) {
    if (length < 0) {
        SignalException(env, "java/lang/NegativeArraySizeException", nullptr);
        return nullptr;
    }
    if (length > maxArrayLength) {
        SignalException(env, "java/lang/OutOfMemoryError", nullptr);
        return nullptr;
    }
    // Reference arrays get one extra word for the element class: three references take 3 * 4 + 4 =
    // 16 bytes. The length limit checked above keeps the product below 2^30 even for 8-byte
    // elements, so it can't overflow.
    uint32_t bytes = uint32_t(length) * ElementSize(type) + (type == VM_T_CLASS ? 4 : 0);
    Handle* h = allocate(env, bytes);
    if (h) h->methodTable = uint32_t(length) << VM_ARRAY_LENGTH_SHIFT | type;
    return h;
}

Handle* NewObjectArray(Env* env, ClassH* elementClass, int32_t length) {
    Handle* h = NewArray(env, VM_T_CLASS, length);
    // The element class sits just past the last element, at index length, in the extra word
    // NewArray reserved.
    if (h) elements<uint32_t>(h)[length] = reinterpret_cast<uint32_t>(elementClass);
    return h;
}

Handle* NewMultiArray(Env* env, ClassH* arrayClass, int dims, const int32_t* lengths) {
    // All lengths are checked before anything is allocated, so lengths {0, -1} still raise the
    // exception although the inner dimension would never be built.
    for (int i = 0; i < dims; ++i)
        if (lengths[i] < 0) {
            SignalException(env, "java/lang/NegativeArraySizeException", nullptr);
            return nullptr;
        }
    VmClassRecord* r = rec(arrayClass);
    if (r->arrayType != VM_T_CLASS) return NewArray(env, r->arrayType, lengths[0]);
    Handle* h = NewObjectArray(env, r->elementClass, lengths[0]);
    // With fewer lengths than the class has dimensions, the elements of the last array built stay
    // null.
    if (!h || dims == 1) return h;
    for (int32_t i = 0; i < lengths[0]; ++i) {
        Handle* sub = NewMultiArray(env, r->elementClass, dims - 1, lengths + 1);
        if (!sub) return nullptr;
        elements<Handle*>(h)[i] = sub;
    }
    return h;
}

Handle* NewStringChars(Env* env, const uint16_t* chars, size_t length) {
    Handle* value = NewArray(env, VM_T_CHAR, int32_t(length));
    if (!value) return nullptr;
    // An empty string may come with a null source pointer, so the copy is skipped for length 0.
    if (length) std::memcpy(value->data, chars, length * 2);
    Handle* s = NewObject(env, gStringClass);
    if (!s) return nullptr;
    slot(s, 0) = reinterpret_cast<uint32_t>(value);
    slot(s, 4) = 0;
    slot(s, 8) = length;
    return s;
}

// Decodes one to four byte sequences into UTF-16. The two-byte form C0 80 yields U+0000, which is
// how class files keep zero bytes out of their text. A byte that starts no complete sequence
// becomes U+FFFD and decoding resumes at the next byte.
Handle* NewStringUtf8(Env* env, const char* text, size_t length) {
    std::u16string chars;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    for (size_t i = 0; i < length;) {
        uint8_t c = p[i];
        if (c < 0x80) {
            chars += char16_t(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < length) {
            chars += char16_t((c & 0x1F) << 6 | (p[i + 1] & 0x3F));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < length) {
            chars += char16_t((c & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            i += 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < length) {
            uint32_t cp = (c & 0x07) << 18 | (p[i + 1] & 0x3F) << 12 | (p[i + 2] & 0x3F) << 6 |
                          (p[i + 3] & 0x3F);
            // Code points above U+FFFF are split into a surrogate pair: U+1F600 leaves 0xF600,
            // giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
            cp -= 0x10000;
            chars += char16_t(0xD800 + (cp >> 10));
            chars += char16_t(0xDC00 + (cp & 0x3FF));
            i += 4;
        } else {
            chars += char16_t(0xFFFD);
            i += 1;
        }
    }
    return NewStringChars(env, reinterpret_cast<const uint16_t*>(chars.data()), chars.size());
}

std::string StringToUtf8(Handle* s) {
    std::string out;
    if (!s) return "null";
    uint32_t offset, count;
    Handle* value = stringValue(s, offset, count);
    const uint16_t* c = elements<uint16_t>(value) + offset;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t cp = c[i];
        // A high surrogate joins with a following low one, so D83D DE00 becomes U+1F600 and is
        // written as four bytes. An unpaired surrogate falls through and is written as three
        // bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && c[i + 1] >= 0xDC00 &&
            c[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (c[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | cp >> 18);
            out += char(0x80 | (cp >> 12 & 0x3F));
            out += char(0x80 | (cp >> 6 & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The key is a copy of the characters, so strings with different arrays or offsets but equal text
// meet in one entry. The first string interned for a text stays its representative. The argument
// must not be null.
Handle* InternString(Env* env, Handle* s) {
    uint32_t offset, count;
    Handle* value = stringValue(s, offset, count);
    std::u16string key(reinterpret_cast<const char16_t*>(elements<uint16_t>(value) + offset),
                       count);
    EnterCriticalSection(&internLock);
    auto it = interned->find(key);
    // When the text is new, the assignment stores s and also yields it as the result. Search and
    // insertion share one hold of the lock, so two threads can't both add the same text.
    Handle* result = it != interned->end() ? it->second : (*interned)[key] = s;
    LeaveCriticalSection(&internLock);
    (void)env;
    return result;
}

bool IsAssignable(ClassH* from, ClassH* to) {
    if (from == to || to == gObjectClass) return true;
    VmClassRecord* f = rec(from);
    VmClassRecord* t = rec(to);
    if (t->access & VM_ACC_INTERFACE) {
        // A class without an interface table has a null pointer here, which ends the loop at once.
        // Only this one table is scanned, so it must also list inherited interfaces for them to
        // match.
        VmInterfaceTable* it = f->interfaceTable;
        for (uint32_t i = 0; it && i < it->count; ++i)
            if (it->entries[i].iface == to) return true;
        return false;
    }
    if (f->name[0] == '[') {
        if (t->name[0] != '[') return false;
        // Primitive element types must match exactly, and a primitive never matches a reference:
        // int[] is not assignable to Object[]. For two reference arrays the element classes
        // decide, so int[][] is assignable to Object[] because int[] is assignable to Object.
        if (f->arrayType != VM_T_CLASS || t->arrayType != VM_T_CLASS)
            return f->arrayType == t->arrayType;
        return IsAssignable(f->elementClass, t->elementClass);
    }
    for (ClassH* c = f->super; c; c = rec(c)->super)
        if (c == to) return true;
    return false;
}

bool IsInstanceOf(Handle* h, ClassH* cls) {
    // Null is an instance of nothing, so a cast that accepts null must test for it separately.
    if (!h) return false;
    if (cls == gObjectClass) return true;
    return IsAssignable(ClassOf(h), cls);
}

}  // namespace vm
