// In-memory form of a parsed class file (versions 45 to 52), independent of the VM's records.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace javavm {

class ClassFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CpEntry {
    uint8_t tag = 0;      // 0 for the unusable slot after a long or double
    uint16_t index1 = 0;  // Class/String: name; refs: class; NameAndType: name
    uint16_t index2 = 0;  // refs: name-and-type; NameAndType: descriptor
    uint64_t bits = 0;    // Integer, Float (low 32 bits), Long, Double
    std::string text;     // Utf8, in the class file's modified UTF-8, no NUL byte
};

struct CatchInfo {
    uint16_t startPc, endPc, handlerPc, catchType;
};

struct LineInfo {
    uint16_t pc, line;
};

struct LocalVarInfo {
    uint16_t startPc, length, nameIndex, descriptorIndex, slot;
};

struct MemberInfo {
    uint16_t access = 0;
    std::string name;
    std::string descriptor;
    uint16_t constantValue = 0;  // fields: ConstantValue index, 0 when none
    bool hasCode = false;
    uint16_t maxStack = 0;
    uint16_t maxLocals = 0;
    std::vector<uint8_t> code;
    std::vector<CatchInfo> catches;
    std::vector<LineInfo> lines;
    std::vector<LocalVarInfo> locals;
};

struct ClassFile {
    uint16_t minorVersion = 0;
    uint16_t majorVersion = 0;
    std::vector<CpEntry> pool;  // slot 0 unused
    uint16_t access = 0;
    std::string name;                  // this class, '/' separators
    std::string superName;             // empty for java/lang/Object
    std::vector<uint16_t> interfaces;  // Class entry indexes
    std::vector<MemberInfo> fields;
    std::vector<MemberInfo> methods;
    std::string sourceFile;

    // Text of the Utf8 entry that the Class entry at index names.
    const std::string& className(uint16_t index) const;
};

// Parses a whole class file; throws ClassFileError with a short reason on any format fault.
ClassFile parseClassFile(const uint8_t* bytes, size_t length);

// Number of argument words of a method descriptor, without the receiver; -1 when malformed.
int descriptorArgWords(const std::string& descriptor);

}  // namespace javavm
