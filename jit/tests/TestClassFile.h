// TestClassFile.h: a small class-file reader and constant-pool stand-in for the analysis tests.
#pragma once

#include <cstdint>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "JitState.h"

namespace jittest {

struct PoolEntry {
    uint8_t tag = 0;
    uint32_t a = 0;  // class: name index; member: class index; name-and-type: name index
    uint32_t b = 0;  // member: name-and-type index; name-and-type: descriptor index
    std::string text;
};

struct TestMethod {
    std::string name;
    std::string descriptor;
    uint32_t access = 0;
    uint32_t maxStack = 0;
    uint32_t maxLocals = 0;
    std::vector<uint8_t> code;
    std::vector<jit::JitCatchRange> catches;
};

struct TestClass {
    std::string name;
    std::string sourceFile;
    std::vector<PoolEntry> pool;
    std::vector<TestMethod> methods;
    const TestMethod* Find(const std::string& name) const;
    // Adds a pool entry and answers its index.
    uint32_t Add(PoolEntry e);
    uint32_t AddUtf8(const std::string& s);
    uint32_t AddClass(const std::string& name);
    uint32_t AddMember(uint8_t tag, const std::string& cls, const std::string& name,
                       const std::string& descriptor);
};

// Reads a class file; answers false when it is not one.
bool ReadClassFile(const std::string& path, TestClass* out);

// The constant pool as the virtual machine would show it: entries resolve on request.
struct TestPool {
    const TestClass* cls = nullptr;
    std::set<uint32_t> resolved;
    std::set<uint32_t> failing;  // entries whose resolution fails
    std::set<std::string> loaded;
    std::vector<uint32_t> resolveCalls;
    int pending = 0;  // exceptions left pending by failed resolutions
    std::map<uint32_t, std::array<uint32_t, 2>> values;  // value words handed out by words()
    std::map<uint32_t, jit::JitMemberInfo> members;       // records of resolved members
    std::set<std::string> recordClasses = {"java/lang/Math", "java/lang/System"};
    std::map<uint32_t, jit::JitMemberInfo> calleeFields;  // fields of callees' summaries
    jit::JitConstantAccess Access();
};

// Words of a descriptor's arguments.
uint32_t ArgumentWords(const std::string& descriptor);

// A view of a method for the compile, with its pool.
jit::JitMethodView MakeView(const TestClass& cls, const TestMethod& m, TestPool* pool);

}  // namespace jittest
