// Java values read from the virtual machine's objects: compound details, members, texts, types,
// and new values written back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "JavaSymbols.h"

namespace dbk {

// An object's or a class value's members.
struct JavaObjectInfo : JavaDetails {
    std::vector<JavaVarInfo> members;
    bool membersMade = false;
    JavaClass* cls = nullptr;
    uint32_t storage = 0;  // 0 for a class value
    bool includeSuper = true;
    bool includeInterfaces = true;
};

// An array's elements.
struct JavaArrayInfo : JavaDetails {
    uint32_t length = 0;
    uint32_t elementSize = 0;
    uint32_t storage = 0;
    std::string elementDescriptor;
    JavaVarInfo scratch;  // the element last asked for
};

// The virtual machine's type code of a descriptor letter (0 for none).
uint32_t javaTypeCode(char letter);
// The descriptor letter of an array element code ('\0' for none).
char javaCodeLetter(uint32_t code);

class JavaValues {
  public:
    explicit JavaValues(JavaFiles& files) : files_(files), mem_(files.memory()) {}

    // Drops old details and makes new ones: a class value's statics, an object's members, an
    // array's elements. A value without a location gets none.
    void setUpDetails(JavaVarInfo& v);
    // Members of a compound value (setting up its details first); 0 and null for a simple one.
    uint32_t memberCount(JavaVarInfo& v);
    JavaVarInfo* member(JavaVarInfo& v, uint32_t i);
    // Switches the include flags of an object's details (dropping its members on a change).
    void setInclude(JavaVarInfo& v, bool supers, bool interfaces);
    // 4 no location, 2 array, 0 object or final value, 8 a simple value that can be changed.
    static int32_t displayKind(const JavaVarInfo& v);
    // The value's text; false (no text) when its location cannot be read.
    bool format(JavaVarInfo& v, bool hex, std::string& out);
    static std::string typeText(const JavaVarInfo& v);
    // Parses and writes a new value; false (nothing written) when refused.
    bool parse(JavaVarInfo& v, const std::string& text);

    // A class value (the class itself, its static fields).
    static JavaVarInfo classValue(JavaClass* c);
    // A local of a method in a frame: located at base + slot * 4 when pc lies in its range.
    static JavaVarInfo localInFrame(const JavaLocalVarCache& cache, int index, uint32_t localsBase,
                                    uint32_t pc);
    // The characters of a character array (handle address), cut at limit.
    bool charArrayText(uint32_t arrayHandle, uint32_t offset, uint64_t count, bool whole,
                       std::string& out);

  private:
    bool readValue(const JavaVarInfo& v, void* buf, uint32_t size);
    bool stringText(JavaVarInfo& v, std::string& out);
    void makeMembers(JavaObjectInfo& o);

    JavaFiles& files_;
    JavaMemory& mem_;
};

}  // namespace dbk
