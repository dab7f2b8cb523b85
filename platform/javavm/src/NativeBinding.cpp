// Binding native methods: stub-style functions of the core library or a loaded library, and JNI
// functions by their short, long and stdcall-decorated names.
#include <windows.h>

#include <cstring>

#include "CoreNatives.h"
#include "Vm.h"

namespace vm {
namespace {
// Binds native methods to machine code. The link functions build symbol names from a method's
// class, name and, for JNI, signature, then store the address they find in the method's code
// field. Stub symbols are looked up in the built-in table before the loaded libraries, while JNI
// names are looked up in the libraries alone. Libraries are searched in the order they were added,
// so the earliest one exporting a name wins.
std::vector<HMODULE> libraries;

std::string stubMangle(const char* s) {
    std::string out;
    for (; *s; ++s) out += *s == '/' ? '_' : *s;
    return out;
}

// Escapes byte by byte, stopping at end or at the terminator: "my_pkg/Foo" becomes "my_1pkg_Foo",
// and '$' (0x24) becomes "_00024". The longest escape is six characters, so hex has room for it
// and its terminator.
std::string jniMangle(const char* s, const char* end = nullptr) {
    std::string out;
    char hex[8];
    for (; *s && s != end; ++s) {
        unsigned char c = *s;
        if (c == '/')
            out += '_';
        else if (c == '_')
            out += "_1";
        else if (c == ';')
            out += "_2";
        else if (c == '[')
            out += "_3";
        else if (isalnum(c))
            out += char(c);
        else {
            std::snprintf(hex, sizeof hex, "_0%04x", c);
            out += hex;
        }
    }
    return out;
}

void* findInLibraries(const std::string& name) {
    for (HMODULE lib : libraries)
        if (FARPROC p = GetProcAddress(lib, name.c_str())) return reinterpret_cast<void*>(p);
    return nullptr;
}
}  // namespace

void* StubNativeOf(const std::string& symbol) {
    for (const NativeEntry* e = gCoreNatives; e->name; ++e)
        if (symbol == e->name) return e->function;
    return findInLibraries(symbol);
}

// The signature takes no part in the name, so overloads share one stub symbol. On failure code
// keeps its old value and 0 is returned.
int LinkStubNative(Method* m) {
    std::string symbol =
        "Java_" + stubMangle(rec(m->clazz)->name) + "_" + stubMangle(m->name) + "_stub";
    void* f = StubNativeOf(symbol);
    if (f) m->code = f;
    return f != nullptr;
}

int LinkJniNative(Method* m) {
    std::string shortName("Java_");
    shortName.append(jniMangle(rec(m->clazz)->name)).append("_").append(jniMangle(m->name));
    const char* sig = m->signature;
    std::string longName(shortName);
    longName.append("__").append(jniMangle(sig + 1, std::strchr(sig, ')')));
    // Counts the environment pointer and, for static methods, the class reference: a static (II)V
    // has two argument words and gives 4 * (2 + 1 + 1) = 16, hence "@16". Nothing is added for an
    // instance receiver, so argWords must already count it.
    uint32_t bytes = 4 * (m->argWords + 1 + ((m->access & VM_ACC_STATIC) ? 1 : 0));
    std::string at("@");
    at.append(std::to_string(bytes));
    std::vector<std::string> names;
    for (const std::string* base : {&shortName, &longName}) {
        names.push_back(*base);
        names.push_back(std::string(1, '_').append(*base).append(at));
        names.push_back(std::string(*base).append(at));
    }
    for (const std::string& name : names)
        if (void* f = findInLibraries(name)) {
            m->code = f;
            return 1;
        }
    return 0;
}

bool LoadNativeLibrary(const std::string& name) {
    HMODULE lib = LoadLibraryA(name.c_str());
    if (!lib) return false;
    // LoadLibrary returns the same handle for a module that is already loaded, so a repeated load
    // adds no second entry.
    for (HMODULE l : libraries)
        if (l == lib) return true;
    libraries.push_back(lib);
    return true;
}

}  // namespace vm
