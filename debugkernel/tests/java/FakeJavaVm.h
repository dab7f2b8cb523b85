// A fake debuggee memory that lays out the virtual machine's records (class, method and field
// records, handles, objects, arrays, strings, threads and frames) for the Java readers' tests.
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "JavaMemory.h"
#include "JavaSymbols.h"
#include "JavaVmLayout.h"

namespace dbktest {

// A class host that asks for no breakpoints and plants none.
struct NoHost : dbk::JavaClassHost {
    int32_t wantClassBreakpoints(int32_t, const std::string&) override { return 0; }
    void setInternalBreakpoint(dbk::JavaSourceFile*, uint32_t) override {}
    void plantSourceBreakpoints(const std::string&) override {}
};

using namespace dbk::jvl;

// Memory is a sparse set of regions handed out at rising addresses and never freed, so an address
// stays valid for the life of the object. The put and get helpers go through the virtual readRaw
// and writeRaw, so a subclass that overrides one also changes what they see.
class FakeJavaVm : public dbk::JavaMemory {
  public:
    // Readable regions, each followed by an unreadable gap.
    uint32_t alloc(size_t n, uint32_t align = 32) {
        // Rounding up by masking needs align to be a power of two. After alloc(8, 8) at
        // 0x10000000, next_ is 0x10000108, and a 32-aligned request then lands at 0x10000120.
        next_ = (next_ + align - 1) & ~(align - 1);
        uint32_t at = next_;
        // The bytes start as zero, which build() relies on for each pointer and count it leaves
        // unwritten. A request for 0 bytes still gets one, so its address is readable.
        regions_[at] = std::vector<uint8_t>(n ? n : 1);
        next_ += uint32_t(n) + 0x100;
        return at;
    }
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        ++reads;
        auto* r = region(address);
        if (!r) return 0;
        // A read that crosses the end of its region is cut short, not refused: 4 bytes asked for 2
        // before the end give 2. A start outside every region gives 0.
        size_t off = address - r->first, take = std::min(n, r->second.size() - off);
        if (take) std::memcpy(buf, r->second.data() + off, take);
        return take;
    }
    size_t writeRaw(uint32_t address, const void* buf, size_t n) override {
        ++writes;
        auto* r = region(address);
        if (!r) return 0;
        size_t off = address - r->first, take = std::min(n, r->second.size() - off);
        if (take) std::memcpy(r->second.data() + off, buf, take);
        return take;
    }
    // The result of writeRaw is dropped, so a store outside every region has no effect but still
    // counts in writes. The value is stored in the host's byte order.
    void put32(uint32_t a, uint32_t v) { writeRaw(a, &v, 4); }
    void put16(uint32_t a, uint16_t v) { writeRaw(a, &v, 2); }
    void put8(uint32_t a, uint8_t v) { writeRaw(a, &v, 1); }
    uint32_t get32(uint32_t a) {
        // Starting from 0 makes an unreadable address read as 0, and a cut-short read leaves the
        // missing bytes 0.
        uint32_t v = 0;
        readRaw(a, &v, 4);
        return v;
    }
    uint8_t get8(uint32_t a) {
        uint8_t v = 0;
        readRaw(a, &v, 1);
        return v;
    }
    uint32_t text(const std::string& s) {
        uint32_t a = alloc(s.size() + 1, 4);
        writeRaw(a, s.c_str(), s.size() + 1);
        return a;
    }
    uint32_t handle(uint32_t storage, uint32_t methodTable) {
        // Two words: the storage address, then either a method table address or, for arrays, the
        // length and type code packed together.
        uint32_t h = alloc(8, 8);
        put32(h, storage);
        put32(h + 4, methodTable);
        return h;
    }

    // Calls, not bytes; failed ones and those made by the put and get helpers while building count
    // too.
    int reads = 0, writes = 0;

  private:
    std::pair<const uint32_t, std::vector<uint8_t>>* region(uint32_t address) {
        // upper_bound finds the first region that starts past the address, so the one before it is
        // the only candidate. With 8 bytes at 0x10000000, address 0x10000007 is found and
        // 0x10000008 is in the gap.
        auto it = regions_.upper_bound(address);
        if (it == regions_.begin()) return nullptr;
        --it;
        if (address - it->first >= it->second.size()) return nullptr;
        return &*it;
    }
    std::map<uint32_t, std::vector<uint8_t>> regions_;
    // Starting this high leaves 0 and small addresses outside every region, so following a null
    // pointer reads nothing.
    uint32_t next_ = 0x10000000;
};

struct MethodSpec {
    MethodSpec(std::string n, std::vector<std::pair<uint32_t, uint32_t>> l = {})
        : name(std::move(n)), lines(std::move(l)) {}
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> lines;  // offset, line
    struct Local {
        uint32_t start, length;
        std::string name, descriptor;
        uint32_t slot;
    };
    std::vector<Local> locals;
    uint32_t codeBytes = 64;
};

struct FieldSpec {
    std::string name, descriptor;  // descriptor in the VM's form ("Ljava/lang/String;")
    uint16_t access = 0;
    uint32_t value = 0;  // instance offset, or a static's value word
};

struct ClassSpec {
    ClassSpec(std::string n, std::string src = "C.java", uint32_t sup = 0)
        : name(std::move(n)), source(std::move(src)), superHandle(sup) {}
    std::string name;  // "a/b/C"
    std::string source = "C.java";
    uint32_t superHandle = 0;
    uint16_t access = 0x21;
    uint16_t flags = 0x03;  // the VM's own state bits
    std::vector<MethodSpec> methods;
    std::vector<FieldSpec> fields;
    std::vector<uint32_t> interfaces;  // handles of interface classes
};

// What a laid-out class is made of.
struct FakeClass {
    // Addresses in the fake memory, not host pointers.
    uint32_t record = 0, handle = 0, methodTable = 0, pool = 0, fieldArray = 0, methodArray = 0;
    // This and methodRecords run parallel to ClassSpec::methods.
    std::vector<uint32_t> code;  // each method's bytecode address
    std::vector<uint32_t> methodRecords;
};

class FakeClassBuilder {
  public:
    explicit FakeClassBuilder(FakeJavaVm& vm) : vm_(vm) {}

    FakeClass build(const ClassSpec& s) {
        FakeClass c;
        c.record = vm_.alloc(kClassRecordBytes + 28);
        // An object reaches its class through this table: handle, method table, class handle,
        // record. 32-byte alignment keeps the low five bits of its address zero; array() puts a
        // type code in the low bits of that same handle word.
        c.methodTable = vm_.alloc(8, 32);
        c.handle = vm_.handle(c.record, classClassTable);
        vm_.put32(c.methodTable, c.handle);
        vm_.put32(c.record + kClassName, vm_.text(s.name));
        vm_.put32(c.record + kClassSourceFile, vm_.text(s.source));
        vm_.put32(c.record + kClassSuper, s.superHandle);
        vm_.put32(c.record + kClassSelf, c.handle);
        vm_.put16(c.record + kClassAccess, s.access);
        vm_.put16(c.record + kClassFlags, s.flags);
        // Constant pool: word 0 the tag array, then one word per entry.
        std::vector<std::pair<uint8_t, uint32_t>> entries;
        auto utf8 = [&](const std::string& t) {
            entries.push_back({1, vm_.text(t)});
            // The size after the push is the entry's index, so indices start at 1 and match the
            // pool, where word 0 is taken.
            return uint16_t(entries.size());
        };
        // Strings and interfaces are gathered before the pool is allocated because its size
        // depends on their number. Methods without locals add an empty list, keeping localNames[i]
        // in step with methods[i].
        std::vector<std::vector<std::pair<uint16_t, uint16_t>>> localNames;
        for (const MethodSpec& m : s.methods) {
            std::vector<std::pair<uint16_t, uint16_t>> names;
            for (const auto& l : m.locals) {
                uint16_t n = utf8(l.name);
                names.push_back({n, utf8(l.descriptor)});
            }
            localNames.push_back(names);
        }
        std::vector<uint16_t> ifaceIdx;
        for (uint32_t h : s.interfaces) {
            entries.push_back({kPoolResolvedClass, h});
            ifaceIdx.push_back(uint16_t(entries.size()));
        }
        // Three entries need a 16-byte pool and 4 tag bytes, as slot 0 of both holds no entry.
        c.pool = vm_.alloc(4 * (entries.size() + 1), 4);
        uint32_t tags = vm_.alloc(entries.size() + 1, 4);
        vm_.put32(c.pool, tags);
        for (size_t i = 0; i < entries.size(); ++i) {
            vm_.put8(tags + uint32_t(i + 1), entries[i].first);
            vm_.put32(c.pool + 4 * uint32_t(i + 1), entries[i].second);
        }
        vm_.put32(c.record + kClassPool, c.pool);
        // With no interfaces the table pointer stays 0, and only the zero count is written.
        if (!ifaceIdx.empty()) {
            uint32_t t = vm_.alloc(2 * ifaceIdx.size(), 4);
            for (size_t i = 0; i < ifaceIdx.size(); ++i) vm_.put16(t + uint32_t(2 * i), ifaceIdx[i]);
            vm_.put32(c.record + kClassInterfaces, t);
        }
        vm_.put16(c.record + kClassInterfaceCount, uint16_t(ifaceIdx.size()));
        // Methods, 100 bytes apart.
        c.methodArray = vm_.alloc(kMethodStride * (s.methods.size() + 1), 4);
        vm_.put32(c.record + kClassMethods, c.methodArray);
        vm_.put16(c.record + kClassMethodCount, uint16_t(s.methods.size()));
        for (size_t i = 0; i < s.methods.size(); ++i) {
            const MethodSpec& m = s.methods[i];
            uint32_t r = c.methodArray + uint32_t(i * kMethodStride);
            c.methodRecords.push_back(r);
            vm_.put32(r, c.handle);
            vm_.put32(r + kMethodName, vm_.text(m.name));
            uint32_t code = vm_.alloc(m.codeBytes, 4);
            c.code.push_back(code);
            vm_.put32(r + kMethodCode, code);
            if (!m.lines.empty()) {
                uint32_t t = vm_.alloc(8 * m.lines.size(), 4);
                for (size_t k = 0; k < m.lines.size(); ++k) {
                    vm_.put32(t + uint32_t(8 * k), m.lines[k].first);
                    vm_.put32(t + uint32_t(8 * k + 4), m.lines[k].second);
                }
                vm_.put32(r + kMethodLines, t);
                vm_.put32(r + kMethodLineCount, uint32_t(m.lines.size()));
            }
            if (!m.locals.empty()) {
                // Entries of 16 bytes: start and length as words, name and descriptor as 16-bit
                // pool indices at 8 and 10, slot at 12.
                uint32_t t = vm_.alloc(16 * m.locals.size(), 4);
                for (size_t k = 0; k < m.locals.size(); ++k) {
                    uint32_t e = t + uint32_t(16 * k);
                    vm_.put32(e, m.locals[k].start);
                    vm_.put32(e + 4, m.locals[k].length);
                    vm_.put16(e + 8, localNames[i][k].first);
                    vm_.put16(e + 10, localNames[i][k].second);
                    vm_.put32(e + 12, m.locals[k].slot);
                }
                vm_.put32(r + kMethodLocals, t);
                vm_.put32(r + kMethodLocalCount, uint32_t(m.locals.size()));
            }
        }
        // Fields, 24 bytes apart.
        c.fieldArray = vm_.alloc(kFieldStride * (s.fields.size() + 1), 4);
        vm_.put32(c.record + kClassFields, c.fieldArray);
        vm_.put16(c.record + kClassFieldCount, uint16_t(s.fields.size()));
        for (size_t i = 0; i < s.fields.size(); ++i) {
            uint32_t f = c.fieldArray + uint32_t(i * kFieldStride);
            vm_.put32(f, c.handle);
            // Unlike a local's, a field's descriptor and name are direct text addresses, not pool
            // indices.
            vm_.put32(f + kFieldDescriptor, vm_.text(s.fields[i].descriptor));
            vm_.put32(f + kFieldName, vm_.text(s.fields[i].name));
            vm_.put16(f + kFieldAccess, s.fields[i].access);
            vm_.put32(f + kFieldValue, s.fields[i].value);
        }
        return c;
    }

    // An object of class c with the given storage words.
    uint32_t object(const FakeClass& c, const std::vector<uint32_t>& words) {
        // The extra word gives an object without fields readable storage. words[1] is at offset 4,
        // the value a FieldSpec for that instance field would carry.
        uint32_t storage = vm_.alloc(4 * (words.size() + 1), 8);
        for (size_t i = 0; i < words.size(); ++i) vm_.put32(storage + uint32_t(4 * i), words[i]);
        return vm_.handle(storage, c.methodTable);
    }
    // An array of element code (VmRecords' type codes) with raw element bytes.
    uint32_t array(uint32_t code, uint32_t length, const void* elements, size_t bytes,
                   uint32_t elementClass = 0) {
        uint32_t storage = vm_.alloc(bytes + 4, 8);
        vm_.writeRaw(storage, elements, bytes);
        // Arrays of code 2 have their element class in the word after the last element: at offset
        // 12 for length 3. The 4 bytes added to the storage make room for it, provided bytes is 4
        // * length.
        if (code == 2) vm_.put32(storage + length * 4, elementClass);
        return vm_.handle(storage, length << kArrayLengthShift | code);
    }
    uint32_t chars(const std::u16string& s) {
        // The length counts UTF-16 units while the size is in bytes: two characters give 2 and 4.
        return array(5, uint32_t(s.size()), s.data(), s.size() * 2);
    }

    // Becomes the second word of each class handle, so a test that needs it must set it before
    // build().
    uint32_t classClassTable = 0;

  private:
    // Held by reference, so the memory must outlive the builder.
    FakeJavaVm& vm_;
};

}  // namespace dbktest
