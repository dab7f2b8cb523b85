// The texts of one instruction, the kernel's and GNU objdump -d -M intel's, brought to one form:
// the size words, objdump's "ds:" and its spelling of condition codes set aside, numbers without
// leading zeros, immediates as 32-bit values. Branch targets are left out (objdump shows an
// address, the kernel a symbol).
#pragma once
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace objdumptext {

struct Instr {
    std::string prefix;
    std::string mnemonic;
    std::string operands;  // empty for branches
};

inline std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline void eraseAll(std::string& s, const std::string& what) {
    for (size_t p; (p = s.find(what)) != std::string::npos;) s.erase(p, what.size());
}

// Every 0x number without leading zeros.
inline std::string canonNumbers(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 2, "0x") == 0 && i + 2 < s.size() &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            size_t j = i + 2;
            while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
            std::string digits = s.substr(i + 2, j - i - 2);
            size_t nz = digits.find_first_not_of('0');
            out += "0x" + (nz == std::string::npos ? std::string("0") : digits.substr(nz));
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// One operand: an immediate as its 32-bit value, anything else with its numbers canonical.
inline std::string canonOperand(const std::string& op) {
    bool negative = op.rfind("-0x", 0) == 0;
    if (op.rfind("0x", 0) == 0 || negative) {
        long long v = std::strtoll(op.c_str() + (negative ? 3 : 2), nullptr, 16);
        char b[16];
        std::snprintf(b, sizeof b, "0x%x", unsigned(uint32_t(negative ? -v : v)));
        return b;
    }
    return canonNumbers(op);
}

inline Instr parse(const std::string& text, bool objdump) {
    static const std::map<std::string, std::string> kSpelling = {
        {"je", "jz"},       {"jne", "jnz"},     {"jae", "jnb"},     {"ja", "jnbe"},
        {"jge", "jnl"},     {"jg", "jnle"},     {"sete", "setz"},   {"setne", "setnz"},
        {"setae", "setnb"}, {"seta", "setnbe"}, {"setge", "setnl"}, {"setg", "setnle"},
    };
    Instr r;
    std::istringstream in(lower(text));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    size_t i = 0;
    static const std::map<std::string, std::string> kPrefixes = {
        {"rep", "rep"},     {"repz", "rep"},    {"repe", "rep"},
        {"repnz", "repnz"}, {"repne", "repnz"}, {"lock", "lock"},
    };
    if (i < words.size() && kPrefixes.count(words[i])) r.prefix = kPrefixes.at(words[i++]);
    if (i < words.size()) r.mnemonic = words[i++];
    if (objdump && kSpelling.count(r.mnemonic)) r.mnemonic = kSpelling.at(r.mnemonic);
    std::string ops;
    for (; i < words.size(); ++i) ops += words[i] + " ";
    bool branch = r.mnemonic == "call" || r.mnemonic.rfind("j", 0) == 0 ||
                  r.mnemonic.rfind("loop", 0) == 0;
    if (branch) return r;
    // objdump spells a string instruction's size by its operands, the kernel by a letter.
    static const char* const kStrings[] = {"movs", "cmps", "stos", "lods", "scas", "ins", "outs"};
    for (const char* m : kStrings)
        if (objdump && r.mnemonic == m) {
            r.mnemonic += ops.find("dword ptr") != std::string::npos  ? "d"
                          : ops.find("word ptr") != std::string::npos ? "w"
                                                                      : "b";
            return r;
        }
    // objdump's absolute memory operand "ds:0x403008" is "[0x403008]" in the kernel's text.
    for (size_t p; (p = ops.find("ds:0x")) != std::string::npos;) {
        size_t end = p + 5;
        while (end < ops.size() && std::isxdigit(static_cast<unsigned char>(ops[end]))) ++end;
        if (p > 0 && ops[p - 1] == '[') {
            ops.erase(p, 3);
            continue;
        }
        ops = ops.substr(0, p) + "[" + ops.substr(p + 3, end - p - 3) + "]" + ops.substr(end);
    }
    for (const char* size : {"dword ptr ", "word ptr ", "byte ptr ", "qword ptr ", "tbyte ptr "})
        eraseAll(ops, size);
    eraseAll(ops, "ds:");
    eraseAll(ops, " ");
    std::string cur;
    for (size_t k = 0; k <= ops.size(); ++k) {
        if (k == ops.size() || ops[k] == ',') {
            r.operands += (r.operands.empty() ? "" : ",") + canonOperand(cur);
            cur.clear();
        } else {
            cur += ops[k];
        }
    }
    if (r.operands == ",") r.operands.clear();
    return r;
}

inline std::string str(const Instr& i) {
    return (i.prefix.empty() ? "" : i.prefix + " ") + i.mnemonic + " " + i.operands;
}

}  // namespace objdumptext
