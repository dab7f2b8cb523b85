// Fuzzes the expression parser and evaluator with arbitrary texts over a typed scope: an int, a
// struct with a self pointer, an array of structs, a char pointer, a union, a typedef and an enum
// in a small memory whose every word is readable and writable, registers, a constant and a
// function whose calls answer from their arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Expression.h"

namespace {
using xtal::CType;

// Fills only the fields a base type uses here; the rest keep CType's own defaults.
CType base(const char* name, CType::Encoding e, uint32_t size) {
    CType t;
    t.kind = CType::Base;
    t.name = name;
    t.encoding = e;
    t.size = size;
    return t;
}

// The type graph behind the scope. The types point at each other inside this one object, so a copy
// would still refer to the members of the object it was copied from.
struct Types {
    CType i = base("int", CType::Signed, 4), c = base("char", CType::SignedChar, 1),
          u = base("unsigned int", CType::Unsigned, 4), f = base("float", CType::Float, 4),
          ll = base("long long int", CType::Signed, 8);
    CType node, nodePtr, nodes, charPtr, un, alias, color;
    Types() {
        node.kind = CType::Struct;
        node.name = "node";
        node.size = 12;
        nodePtr.kind = CType::Pointer;
        nodePtr.size = 4;
        // node.next has type nodePtr, whose target is node again, so the graph is a cycle and
        // following it by type alone does not end.
        nodePtr.target = &node;
        node.members = {{"v", 0, &i}, {"next", 4, &nodePtr}, {"f", 8, &f}};
        nodes.kind = CType::Array;
        nodes.target = &node;
        nodes.count = 4;
        // Sizes are set by hand and must agree: 4 elements of 12 bytes make 48.
        nodes.size = 48;
        charPtr.kind = CType::Pointer;
        charPtr.size = 4;
        charPtr.target = &c;
        un.kind = CType::Union;
        un.name = "u";
        un.size = 8;
        // Both members start at offset 0, so the 4 bytes of w overlap the low half of the 8 bytes
        // of l.
        un.members = {{"w", 0, &u}, {"l", 0, &ll}};
        alias.kind = CType::Typedef;
        alias.name = "count_t";
        alias.target = &u;
        color.kind = CType::Enum;
        color.name = "color";
        color.size = 4;
        color.enumerators = {{"red", 0}, {"blue", 7}};
    }
};

class Scope : public xtal::ExprScope {
  public:
    explicit Scope(const Types& t) : t_(t) {
        // Seeds each word with an aligned address inside mem_, so pointers loaded from it can be
        // followed. At offset 0x14, which is head.next, 20 * 7 = 140 gives 0x1008c.
        for (uint32_t a = 0; a < sizeof mem_; a += 4) {
            uint32_t v = kBase + (a * 7) % sizeof mem_;
            std::memcpy(mem_ + a, &v, 4);
        }
        // Five bytes include the terminating zero. This replaces the seeded word at 0x80 and the
        // low byte of the next one.
        std::memcpy(mem_ + 0x80, "text", 5);
    }
    // The comma operator sets v even for an unknown name; only the result tells whether it counts.
    bool reg(const std::string& n, uint32_t& v) override { return v = kBase, n == "eax" || n == "esp"; }
    bool writeReg(const std::string& n, uint32_t) override { return n == "eax"; }
    bool name(const std::string& n, int32_t& v) override { return v = -int32_t(n.size()), n == "k"; }
    bool variable(const std::string& n, xtal::VarRef& r) override {
        struct {
            const char* name;
            const CType* type;
            // Offsets from kBase. Objects must not overlap: list takes 48 bytes from 0x20 and so
            // ends at 0x50, before s at 0x60.
            uint32_t at;
        } vars[] = {{"x", &t_.i, 0}, {"head", &t_.node, 0x10}, {"list", &t_.nodes, 0x20},
                    {"s", &t_.charPtr, 0x60}, {"bits", &t_.un, 0x68}, {"n", &t_.alias, 0x70},
                    {"hue", &t_.color, 0x74}, {"ch", &t_.c, 0x80}};
        for (auto& v : vars)
            if (n == v.name) {
                // Clears what the caller's VarRef held before; where falls back to Memory, its
                // default.
                r = {};
                r.type = v.type;
                r.address = kBase + v.at;
                return true;
            }
        if (n == "r") {
            r = {};
            r.where = xtal::VarRef::Register;
            r.type = &t_.i;
            r.reg = "eax";
            return true;
        }
        return false;
    }
    const CType* typeNamed(const std::string& n) override {
        if (n == "struct node") return &t_.node;
        if (n == "count_t") return &t_.alias;
        if (n == "union u") return &t_.un;
        return nullptr;
    }
    bool read(uint32_t a, void* buf, uint32_t n) override {
        // Compares n with the space left instead of adding it to the address, which could wrap. At
        // 0x100fc, 4 bytes fit and 5 fail.
        if (a < kBase || a - kBase > sizeof mem_ || n > sizeof mem_ - (a - kBase)) return false;
        std::memcpy(buf, mem_ + (a - kBase), n);
        return true;
    }
    bool write(uint32_t a, const void* buf, uint32_t n) override {
        if (a < kBase || a - kBase > sizeof mem_ || n > sizeof mem_ - (a - kBase)) return false;
        std::memcpy(mem_ + (a - kBase), buf, n);
        return true;
    }
    bool function(const std::string& n, uint32_t& a, const CType*& ret) override {
        a = 0x401000;
        // "v" leaves ret null, which marks a void function; an unknown name does too, but answers
        // false.
        ret = n == "f" ? &t_.i : n == "g" ? &t_.charPtr : nullptr;
        return n == "f" || n == "g" || n == "v";
    }
    bool call(uint32_t, const std::vector<uint32_t>& args, uint32_t& eax, uint32_t& edx,
              std::string& err) override {
        // More than three arguments make the call fail, which exercises the error path.
        if (args.size() > 3) return err = "fault", false;
        // Without arguments the result is the address of "text", so g() yields a readable string;
        // otherwise the first argument comes back.
        eax = args.empty() ? kBase + 0x80 : args[0];
        edx = 0;
        return true;
    }
    std::string symbolAt(uint32_t a) override { return a == 0x401000 ? "f" : ""; }

  private:
    static constexpr uint32_t kBase = 0x10000;
    const Types& t_;
    uint8_t mem_[256];
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Types types;
    // A new scope for each input keeps one input's writes to memory from reaching the next, while
    // the constant types are shared.
    Scope s(types);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The value with its parts, and the first parts' own expressions, as an inspector walks them.
    xtal::ExprParts parts;
    xtal::inspectExpression(text, s, parts);
    // The limit of four bounds the work when an array reports a large count. The parts are
    // evaluated in the same scope, so they see what the text assigned.
    for (uint32_t i = 0; i < parts.count && i < 4; ++i) {
        xtal::ExprParts inner;
        xtal::partName(text, parts, i);
        xtal::inspectExpression(xtal::partExpression(text, parts, i), s, inner);
    }
    return 0;
}
