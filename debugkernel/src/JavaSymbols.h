// The Java symbol table's model read from the virtual machine: source files, classes, methods
// with their line tables, fields and local variables.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "JavaMemory.h"

namespace dbk {

class JavaClass;
class JavaMethod;
// Compound details of a value (an object's members, an array's elements).
struct JavaDetails {
    virtual ~JavaDetails() = default;
};

// The Win32 headers define DUPLICATE as a macro; the flag below keeps the name.
#ifdef DUPLICATE
#undef DUPLICATE
#endif

// One variable, field, array element or class value. Descriptor letters: B C D F I J S Z,
// L (object), [ (array), A (a class value).
struct JavaVarInfo {
    enum Flags : uint16_t {
        STATIC = 0x8,
        FINAL = 0x10,
        OBJECT = 0x100,
        DUPLICATE = 0x200,
        LOCAL = 0x400,
        CLASS_VALUE = 0x1010,
    };

    JavaVarInfo() = default;
    JavaVarInfo(const JavaVarInfo& o);  // copies everything but the details
    JavaVarInfo& operator=(const JavaVarInfo& o);
    ~JavaVarInfo();

    std::string name;
    std::string descriptor;  // "." separators, no final ";"
    uint32_t location = 0;   // a local's slot, an instance field's offset, else an address
    bool located = false;
    uint16_t flags = 0;
    bool element = false;           // an array element: written with its own size
    bool locationIsHandle = false;  // a static final String: the location is the handle itself
    JavaClass* valueClass = nullptr;  // a class value's class
    std::unique_ptr<JavaDetails> details;
};

// A method's local variables with their bytecode ranges (distinct names first).
struct JavaLocalVarCache {
    JavaMethod* method = nullptr;
    std::vector<JavaVarInfo> vars;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // start address, length
    size_t distinct = 0;

    // The first local named name whose range holds address; -1 when none.
    int covering(const std::string& name, uint32_t address) const;
    // The local the same-name rule picks at address; -1 when none is named name.
    int sameName(const std::string& name, uint32_t address) const;
    // The first local named name, or for a duplicate name the one the same-name rule picks.
    int find(const std::string& name, uint32_t address) const;
};

class JavaSourceFile {
  public:
    std::string path;
    JavaClass* first = nullptr;  // the file's classes, newest first
    int32_t number = 0;          // position in the file list plus 1
};

class JavaMethod {
  public:
    uint32_t record = 0;
    JavaClass* cls = nullptr;
    std::string name;
    uint32_t codeStart = 0;
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // bytecode offset, line
    uint32_t startLine = 0, endLine = 0, minLine = 0, maxLine = 0;
    bool outOfOrder = false;
    std::unique_ptr<JavaLocalVarCache> locals;  // once read
    bool localsRead = false;

    // The line of a bytecode address: the last entry (table order) at or before it; 0 when none.
    uint32_t lineOf(uint32_t address) const;
};

class JavaClass {
  public:
    uint32_t record = 0;
    std::string name;  // "." separators
    uint32_t handle = 0;
    uint32_t superHandle = 0;
    JavaClass* super = nullptr;
    bool superLooked = false;
    JavaSourceFile* file = nullptr;
    JavaClass* nextInFile = nullptr;
    std::vector<std::unique_ptr<JavaMethod>> methods;
    int32_t number = 0;  // position in the class list plus 1
    uint16_t access = 0;
    int32_t wantsBreakpoints = 0;
    // Interfaces: -1 until read (0 when the record names none).
    int32_t interfaceState = -1;
    std::vector<JavaClass*> interfaces;
    // Fields: count -1 until read; statics last.
    int32_t fieldCount = -1;
    int32_t staticCount = 0;
    std::vector<JavaVarInfo> fields;
    uint32_t pool = 0;

    JavaMethod* method(const char* name) const;  // by name, without regard to case
};

// What adding a class asks of the process around the table.
class JavaClassHost {
  public:
    // The IDE's answer whether it wants breakpoints in the class; 0 when there is no IDE sink.
    virtual int32_t wantClassBreakpoints(int32_t classNumber, const std::string& className) = 0;
    // A breakpoint of the kernel's own on a line, made the table's current internal breakpoint.
    virtual void setInternalBreakpoint(JavaSourceFile* file, uint32_t line) = 0;
    // Asks every source breakpoint of the process on this file (by base name) to plant itself.
    virtual void plantSourceBreakpoints(const std::string& path) = 0;

  protected:
    ~JavaClassHost() = default;
};

// Where a source line's code is.
struct JavaCodePos {
    JavaClass* cls = nullptr;
    JavaMethod* method = nullptr;
    uint32_t address = 0;  // 0 when the line has no code
};

// The source files, classes and method index of a Java-mode process.
class JavaFiles {
  public:
    JavaFiles(JavaMemory& mem, JavaClassHost* host) : mem_(mem), host_(host) {}

    // Reads the class record at record and everything the table keeps of it; a record already
    // added answers its class again. Null when the record cannot be read.
    JavaClass* addClass(uint32_t record);

    JavaClass* classByHandle(uint32_t handle) const;
    JavaClass* classByName(const std::string& name) const;
    JavaClass* superclass(JavaClass* c);
    // 1 when the class named a is a proper ancestor of the class named b.
    int32_t isAncestor(const std::string& a, const std::string& b);
    JavaMethod* methodByRecord(uint32_t record) const;
    // The file number of a file whose path, after its last backslash, equals name's base name
    // without regard to case (name may use either separator); 0 when none.
    int32_t fileNumberOf(const std::string& name) const;
    JavaSourceFile* file(int32_t number) const;

    JavaCodePos positionToCode(int32_t fileNumber, uint32_t line) const;
    // The interfaces the class names (read once); empty when any entry is not a resolved class.
    const std::vector<JavaClass*>& interfacesOf(JavaClass* c);
    // The field table (read once; retried while it cannot be read). False when unreadable.
    bool readFields(JavaClass* c);
    // The local-variable cache of a method (read once); null without a table.
    JavaLocalVarCache* localsOf(JavaMethod* m);
    // A name from the class's constant pool (the entry holds the text's address).
    std::string poolText(uint32_t pool, uint16_t index);

    const std::vector<std::unique_ptr<JavaClass>>& classes() const { return classes_; }
    const std::vector<std::unique_ptr<JavaSourceFile>>& files() const { return files_; }

    std::string mainClassName;    // from the launch, "." separators
    std::string appletClassName;  // from the applet's thread name
    JavaClass* mainClass = nullptr;
    JavaMemory& memory() { return mem_; }

  private:
    void readMethod(JavaClass* c, uint32_t at);
    void chooseBreakpoints(JavaClass* c);

    JavaMemory& mem_;
    JavaClassHost* host_;
    std::unordered_map<std::string, JavaSourceFile*> byPath_;
    std::unordered_map<uint32_t, JavaClass*> byRecord_;
    std::unordered_map<uint32_t, JavaClass*> byHandle_;
    std::vector<std::unique_ptr<JavaClass>> classes_;
    std::vector<std::unique_ptr<JavaSourceFile>> files_;
    std::vector<std::pair<uint32_t, JavaMethod*>> methodIndex_;  // sorted by record address
};

// The descriptor text of the kernel: "/" as ".", without a final ";".
std::string kernelDescriptor(const std::string& vmDescriptor);
// Compares without regard to ASCII case.
bool equalsNoCase(const std::string& a, const std::string& b);

}  // namespace dbk
