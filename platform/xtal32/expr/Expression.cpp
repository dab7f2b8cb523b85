// Tokens, a precedence-climbing parser and evaluation of the expression subset over typed
// values. Integer arithmetic is done on 32-bit words as C's int and unsigned int do it (wrapping,
// no undefined cases): division by zero is an error, INT_MIN / -1 wraps to INT_MIN, shift counts
// use their low five bits. The operands of && and || that are not evaluated read no memory and
// change nothing.
#include "Expression.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace xtal {

namespace {

// Evaluates a C expression against a program's state and turns the result into text.
// inspectExpression runs it: Parser computes a Val while it parses, in one pass without a tree,
// and Printer formats that Val. Both reach the program through the ExprScope. A Val may still be
// an object in memory or a register; load fetches its bits at the moment an operator needs a
// number, which is what lets the same Val serve as an assignment target. Failures travel as
// ExprError up to inspectExpression, which makes them the result's text.
struct ExprError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

CType baseType(CType::Encoding enc, const char* name, uint32_t size) {
    CType t;
    t.kind = CType::Base;
    t.encoding = enc;
    t.name = name;
    t.size = size;
    return t;
}

// Types of literals and results when the scope has none of its own.
const CType kInt = baseType(CType::Signed, "int", 4);
const CType kUInt = baseType(CType::Unsigned, "unsigned int", 4);

// Spellings tried when the scope has no type of that name. castType joins the words with single
// spaces and the whole string must match, so each accepted word order has its own row.
struct BuiltinType {
    const char* name;
    CType::Encoding enc;
    uint32_t size;
};
const BuiltinType kBuiltins[] = {
    {"int", CType::Signed, 4},           {"unsigned int", CType::Unsigned, 4},
    {"unsigned", CType::Unsigned, 4},    {"signed", CType::Signed, 4},
    {"long", CType::Signed, 4},          {"long int", CType::Signed, 4},
    {"unsigned long", CType::Unsigned, 4}, {"long unsigned int", CType::Unsigned, 4},
    {"short", CType::Signed, 2},         {"short int", CType::Signed, 2},
    {"unsigned short", CType::Unsigned, 2}, {"short unsigned int", CType::Unsigned, 2},
    {"char", CType::SignedChar, 1},      {"signed char", CType::SignedChar, 1},
    {"unsigned char", CType::UnsignedChar, 1},
};

// A value: an rvalue's bits, or an object in memory or in a register.
struct Val {
    // An RValue uses bits, Mem uses addr and Reg uses reg; the other fields then keep their
    // defaults.
    enum Kind { RValue, Mem, Reg } kind = RValue;
    // Used without a null test, as in d.type->isScalar(), so code that builds a Val puts a real
    // type here.
    const CType* type = &kInt;
    uint64_t bits = 0;
    uint32_t addr = 0;
    std::string reg;
};

// An integer after C's promotions.
struct Num {
    uint32_t v;
    bool uns;
};

// Gives int for a missing type or a chain of typedefs that ends nowhere, so callers can use the
// result without a test.
const CType* bareOf(const CType* t) {
    const CType* b = t ? t->bare() : nullptr;
    return b ? b : &kInt;
}

bool isCharType(const CType* t) {
    const CType* b = bareOf(t);
    return b->kind == CType::Base && b->size == 1 &&
           (b->encoding == CType::SignedChar || b->encoding == CType::UnsignedChar);
}

// Looks at the encoding alone. Pointers and enums also carry one, which is why extend and num look
// at the kind as well.
bool isSignedEnc(const CType* b) {
    return b->encoding == CType::Signed || b->encoding == CType::SignedChar;
}

// The bits of a scalar of type t extended to 64 bits as its signedness says.
uint64_t extend(uint64_t bits, const CType* t) {
    const CType* b = bareOf(t);
    uint32_t size = b->size;
    if (size == 0 || size >= 8) return bits;
    uint64_t mask = (uint64_t(1) << (8 * size)) - 1;
    bits &= mask;
    bool sign = b->kind == CType::Pointer ? false : isSignedEnc(b);
    // For a size of 1 and bits 0xF0, a signed type has bit 7 set and becomes 0xFFFFFFFFFFFFFFF0,
    // which is -16; an unsigned one stays 0xF0, 240.
    if (sign && (bits >> (8 * size - 1)) & 1) bits |= ~mask;
    return bits;
}

class Parser {
  public:
    // Keeps a reference to the text, which has to outlive the parser. One parser serves one
    // expression: after an error, depth_ and skip_ are left as they were.
    Parser(const std::string& t, ExprScope& s) : text_(t), scope_(s) {}

    Val parse() {
        Val v = assignment();
        skipSpace();
        // assignment stops at the first thing it cannot use, so leftover text is an error here: "1
        // 2" reports a syntax error at '2'.
        if (pos_ < text_.size()) throw ExprError("syntax error at '" + text_.substr(pos_) + "'");
        return v;
    }

    // The scalar bits of v (reading memory or a register for an object).
    uint64_t load(const Val& v) {
        if (v.kind == Val::RValue) return v.bits;
        // In an operand that is not evaluated, objects read as 0 and memory stays untouched;
        // parsing and type checks go on with that value.
        if (skip_) return 0;
        const CType* b = bareOf(v.type);
        if (v.kind == Val::Reg) {
            uint32_t r = 0;
            if (!scope_.reg(v.reg, r)) throw ExprError("register " + v.reg + " not available");
            // A register holds 32 bits whatever the variable's type, so the type picks the part: a
            // char in a register with 0x12345678 gives 0x78.
            return extend(r, v.type);
        }
        uint32_t size = b->size;
        if (size == 0 || size > 8) throw ExprError("value of " + typeName(v.type) + " is not a number");
        uint8_t buf[8] = {};
        if (!scope_.read(v.addr, buf, size)) throw ExprError(memoryError(v.addr));
        uint64_t bits = 0;
        for (uint32_t i = 0; i < size; ++i) bits |= uint64_t(buf[i]) << (8 * i);
        return extend(bits, v.type);
    }

    static std::string memoryError(uint32_t addr) {
        char t[64];
        std::snprintf(t, sizeof t, "cannot access memory at 0x%x", unsigned(addr));
        return t;
    }

    // Pointer types made while evaluating (&x, casts) live as long as the parser.
    const CType* pointerTo(const CType* t) {
        // A deque keeps its elements in place when it grows at the end, so pointers handed out
        // earlier stay valid; a vector would move them.
        made_.push_back(CType{});
        CType& p = made_.back();
        p.kind = CType::Pointer;
        p.size = 4;
        p.target = t;
        return &p;
    }

  private:
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Takes op as a bare prefix without looking at what follows, so "--5" is two minus signs and
    // gives 5. Leading spaces are consumed even when op does not match.
    bool eat(const char* op) {
        skipSpace();
        size_t n = std::char_traits<char>::length(op);
        if (text_.compare(pos_, n, op) != 0) return false;
        pos_ += n;
        return true;
    }
    char peek() {
        skipSpace();
        return pos_ < text_.size() ? text_[pos_] : 0;
    }
    // Leaves pos_ at the start of the word rather than past it; castType adds the length when it
    // accepts the word.
    bool peekWord(std::string& w) {
        skipSpace();
        size_t p = pos_;
        while (p < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[p])) || text_[p] == '_')) ++p;
        if (p == pos_ || std::isdigit(static_cast<unsigned char>(text_[pos_]))) return false;
        w = text_.substr(pos_, p - pos_);
        return true;
    }

    // Binary operators by precedence, lowest first.
    struct Op {
        const char* text;
        int prec;
    };
    static constexpr Op kOps[] = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"<", 7},  {">", 7},  {"+", 9},
        {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
    };

    // Skips spaces but leaves the operator itself in place; binary steps over it once its
    // precedence is accepted. A plain "=" is not in the table, so it ends the operand and is left
    // to assignment.
    const Op* nextOp() {
        skipSpace();
        for (const Op& o : kOps) {
            size_t n = std::char_traits<char>::length(o.text);
            if (text_.compare(pos_, n, o.text) != 0) continue;
            // "&" is not "&&", "|" is not "||", "<" is not "<<" or "<=".
            if (n == 1 && pos_ + 1 < text_.size() &&
                (text_[pos_ + 1] == text_[pos_] || text_[pos_ + 1] == '=') &&
                (o.text[0] == '&' || o.text[0] == '|' || o.text[0] == '<' || o.text[0] == '>'))
                continue;
            // "-" followed by ">" is the member arrow.
            if (o.text[0] == '-' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') return nullptr;
            return &o;
        }
        return nullptr;
    }

    // a = b (right to left), the lowest level.
    Val assignment() {
        // left stays an object and is not read here, so assign can write to it. An operator result
        // such as a + 1 is an RValue and is refused there.
        Val left = binary(0);
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == '=' &&
            !(pos_ + 1 < text_.size() && text_[pos_ + 1] == '=')) {
            ++pos_;
            // unary gives its level back before it returns, so a chain like a = b = c needs a
            // count of its own to bound the recursion.
            if (++depth_ > 200) throw ExprError("expression too deep");
            Val right = assignment();
            --depth_;
            return assign(left, right);
        }
        return left;
    }

    Val assign(const Val& to, const Val& from) {
        if (to.kind == Val::RValue) throw ExprError("the left side of = is not a variable");
        const CType* b = bareOf(to.type);
        if (!to.type->isScalar()) throw ExprError("cannot assign to " + typeName(to.type));
        // Converted before the skip_ test, so type errors are reported in an operand that is not
        // evaluated as well.
        uint64_t bits = scalarFor(from, b);
        if (skip_) return to;
        if (to.kind == Val::Reg) {
            // The whole 32-bit register is replaced, also for a narrower variable, with the value
            // extended to the variable's type.
            if (!scope_.writeReg(to.reg, uint32_t(bits))) throw ExprError("cannot write register " + to.reg);
        } else {
            uint8_t buf[8];
            for (uint32_t i = 0; i < b->size && i < 8; ++i) buf[i] = uint8_t(bits >> (8 * i));
            if (b->size > 8 || !scope_.write(to.addr, buf, b->size))
                throw ExprError("cannot write memory at " + hex(to.addr));
        }
        // The target itself is the result, so an outer assignment reads back what was stored: with
        // a char b in memory, a = b = 300 stores 44 (0x12C cut to 0x2C) and a gets 44.
        return to;
    }

    // The bits of v converted to the scalar type b (integers and pointers).
    uint64_t scalarFor(const Val& v, const CType* b) {
        Val d = decay(v);
        const CType* vb = bareOf(d.type);
        if (vb->kind == CType::Base && vb->encoding == CType::Float)
            throw ExprError("floating-point values are not supported in expressions");
        if (!d.type->isScalar()) throw ExprError("cannot convert " + typeName(d.type));
        if (b->kind == CType::Base && b->encoding == CType::Float)
            throw ExprError("floating-point values are not supported in expressions");
        // extend cuts and extends by the target's type, so -1 becomes 255 for an unsigned char and
        // stays all ones for an int.
        return extend(load(d), b);
    }

    static std::string hex(uint32_t v) {
        char t[16];
        std::snprintf(t, sizeof t, "0x%x", unsigned(v));
        return t;
    }

    // An array object becomes a pointer to its first element; a function name its address.
    Val decay(const Val& v) {
        const CType* b = bareOf(v.type);
        if (b->kind == CType::Array) {
            if (v.kind != Val::Mem) throw ExprError("array not in memory");
            Val p;
            p.type = pointerTo(b->target);
            p.bits = v.addr;
            return p;
        }
        return v;
    }

    Num num(const Val& v) {
        Val d = decay(v);
        const CType* b = bareOf(d.type);
        if (b->kind == CType::Base && b->encoding == CType::Float)
            throw ExprError("floating-point values are not supported in expressions");
        if (b->kind == CType::Pointer) return {uint32_t(load(d)), true};
        if (!d.type->isInteger()) throw ExprError("operand of type " + typeName(d.type) + " is not a number");
        uint64_t bits = load(d);
        // Types narrower than 4 bytes fit an int and become signed, as in C; a 4-byte unsigned
        // type stays unsigned. Enums count as int.
        bool uns = b->size >= 4 && !isSignedEnc(b) && b->kind != CType::Enum;
        if (b->size > 4) throw ExprError("64-bit values are not supported in arithmetic");
        return {uint32_t(bits), uns};
    }

    bool truth(const Val& v) {
        Val d = decay(v);
        if (!d.type->isScalar()) throw ExprError("operand of type " + typeName(d.type) + " is not a number");
        return load(d) != 0;
    }

    static Val intVal(uint32_t v, bool uns) {
        Val r;
        r.type = uns ? &kUInt : &kInt;
        // Held zero-extended: -1 is stored as 0xFFFFFFFF and gets its sign back from extend when
        // it is printed.
        r.bits = v;
        return r;
    }

    // Precedence climbing: minPrec is the level the caller already holds, and an operator must
    // bind tighter to be taken here. In 10 - 4 - 3 the inner call with 9 returns 4 at the second
    // minus, so the loop makes 6 and then 3; in 2 + 3 * 4 the inner call takes the * and returns
    // 12.
    Val binary(int minPrec) {
        Val left = unary();
        for (;;) {
            size_t save = pos_;
            const Op* o = nextOp();
            if (!o || o->prec <= minPrec) {
                pos_ = save;
                return left;
            }
            pos_ += std::char_traits<char>::length(o->text);
            std::string op = o->text;
            if (op == "&&" || op == "||") {
                // The right side is parsed but not evaluated when the left decides.
                bool l = truth(left);
                // Saved and restored so that a nested && or || inside a skipped operand cannot
                // switch evaluation on again, as in 0 && (1 && f()).
                bool outer = skip_;
                if ((op == "&&" && !l) || (op == "||" && l)) skip_ = true;
                Val right = binary(o->prec);
                // When this operator did the skipping, r is not looked at for its value: a false l
                // settles && as 0, a true l settles || as 1.
                bool r = skip_ && !outer ? false : truth(right);
                skip_ = outer;
                left = intVal(op == "&&" ? (l && r) : (l || r), false);
                continue;
            }
            Val right = binary(o->prec);
            left = apply(op, left, right);
        }
    }

    uint32_t elementSize(const CType* pointer) {
        const CType* t = bareOf(pointer)->target;
        const CType* b = t ? t->bare() : nullptr;
        // void and types of unknown size step by one byte, which also keeps the pointer difference
        // in apply from dividing by 0.
        if (!b || b->kind == CType::Void || b->size == 0) return 1;
        return b->size;
    }

    Val apply(const std::string& op, const Val& lv, const Val& rv) {
        Val l = decay(lv), r = decay(rv);
        bool lp = bareOf(l.type)->kind == CType::Pointer, rp = bareOf(r.type)->kind == CType::Pointer;
        if ((op == "+" || op == "-") && (lp || rp)) {
            if (lp && rp) {
                if (op == "+") throw ExprError("cannot add two pointers");
                uint32_t size = elementSize(l.type);
                // The byte distance is taken as signed before the division: int pointers 0x1000
                // and 0x1008 give -8 / 4 = -2.
                int32_t diff = int32_t(uint32_t(load(l)) - uint32_t(load(r)));
                return intVal(uint32_t(diff / int32_t(size)), false);
            }
            if (rp && op == "-") throw ExprError("cannot subtract a pointer from a number");
            const Val& p = lp ? l : r;
            Num n = num(lp ? r : l);
            // A negative index works through wrapping: -1 times 4 is 0xFFFFFFFC, and 0x2000 plus
            // that is 0x1FFC.
            uint32_t step = n.v * elementSize(p.type);
            Val out;
            out.type = p.type;
            uint32_t base = uint32_t(load(p));
            out.bits = op == "+" ? base + step : base - step;
            return out;
        }
        Num a = num(l), b = num(r);
        // One unsigned side makes the operation unsigned, as in C, so -1 < 1u compares 0xFFFFFFFF
        // with 1 and gives 0.
        bool uns = a.uns || b.uns || lp || rp;
        uint32_t ua = a.v, ub = b.v;
        int32_t sa = int32_t(ua), sb = int32_t(ub);
        if (op == "+") return intVal(ua + ub, uns);
        if (op == "-") return intVal(ua - ub, uns);
        if (op == "*") return intVal(ua * ub, uns);
        if (op == "/" || op == "%") {
            if (ub == 0) {
                // Skipped operands read as 0, so with n at 0, n && 10 / n reaches this with a
                // divisor that means nothing; an error here would fail an expression C accepts.
                if (skip_) return intVal(0, uns);
                throw ExprError("division by zero");
            }
            if (uns) return intVal(op == "/" ? ua / ub : ua % ub, true);
            // The one signed quotient that does not fit an int; dividing would be undefined in
            // C++, so the results are given directly, the remainder being 0.
            if (sa == INT32_MIN && sb == -1) return intVal(op == "/" ? ua : 0, false);
            return intVal(uint32_t(op == "/" ? sa / sb : sa % sb), false);
        }
        // Shifts take the left operand's type.
        if (op == "<<") return intVal(ua << (ub & 31), a.uns);
        // An unsigned left side takes in zeros and a signed one copies of its sign bit, so -8 >> 1
        // is -4.
        if (op == ">>") return intVal(a.uns ? ua >> (ub & 31) : uint32_t(sa >> (ub & 31)), a.uns);
        if (op == "<") return intVal(uns ? ua < ub : sa < sb, false);
        if (op == ">") return intVal(uns ? ua > ub : sa > sb, false);
        if (op == "<=") return intVal(uns ? ua <= ub : sa <= sb, false);
        if (op == ">=") return intVal(uns ? ua >= ub : sa >= sb, false);
        if (op == "==") return intVal(ua == ub, false);
        if (op == "!=") return intVal(ua != ub, false);
        if (op == "&") return intVal(ua & ub, uns);
        if (op == "^") return intVal(ua ^ ub, uns);
        if (op == "|") return intVal(ua | ub, uns);
        throw ExprError("unknown operator " + op);
    }

    Val unary() {
        // Parentheses, prefix operators, indexes and arguments all come back through here, so this
        // one limit bounds the nesting of the text and the stack it takes.
        if (++depth_ > 200) throw ExprError("expression too deep");
        Val v;
        if (eat("-")) {
            Num n = num(unary());
            v = intVal(0u - n.v, n.uns);
        } else if (eat("+")) {
            Num n = num(unary());
            v = intVal(n.v, n.uns);
        } else if (eat("!")) {
            v = intVal(!truth(unary()), false);
        } else if (eat("~")) {
            Num n = num(unary());
            v = intVal(~n.v, n.uns);
        } else if (eat("*")) {
            v = deref(unary());
        } else if (eat("&")) {
            Val o = unary();
            // Taking the address needs an object in memory; register variables and computed values
            // have none. The object is not read, so &p->x needs just the value of p.
            if (o.kind != Val::Mem) throw ExprError("cannot take the address of this value");
            v.type = pointerTo(o.type);
            v.bits = o.addr;
        } else if (const CType* cast = castType()) {
            // A cast applies to the next unary operand, so (char)a + 1 casts a alone. The result
            // is an RValue and cannot be assigned to.
            Val o = unary();
            const CType* b = bareOf(cast);
            if (!cast->isScalar()) throw ExprError("cannot cast to " + typeName(cast));
            v.type = cast;
            v.bits = scalarFor(o, b);
        } else {
            v = postfix(primary());
        }
        --depth_;
        return v;
    }

    Val deref(const Val& pv) {
        Val p = decay(pv);
        const CType* b = bareOf(p.type);
        if (b->kind != CType::Pointer) throw ExprError("cannot dereference " + typeName(p.type));
        const CType* t = b->target;
        if (!t || !t->bare() || t->bare()->kind == CType::Void)
            throw ExprError("cannot dereference a void pointer");
        Val o;
        o.kind = Val::Mem;
        o.type = t;
        // This loads the pointer, not what it points to. The target is read when its value is
        // needed, so &*p works for an address that cannot be read.
        o.addr = uint32_t(load(p));
        return o;
    }

    Val member(const Val& s, const std::string& name) {
        const CType* b = bareOf(s.type);
        if (b->kind != CType::Struct && b->kind != CType::Union)
            throw ExprError("member " + name + " of a value that is not a struct or union");
        if (s.kind != Val::Mem) throw ExprError("struct not in memory");
        for (const CType::Member& m : b->members)
            if (m.name == name) {
                Val o;
                o.kind = Val::Mem;
                o.type = m.type ? m.type : &kInt;
                // The result is an object again, so it can be assigned to or followed by more
                // members; offset 8 of a struct at 0x5000 gives 0x5008.
                o.addr = s.addr + m.offset;
                return o;
            }
        throw ExprError("no member named " + name + " in " + typeName(s.type));
    }

    Val postfix(Val v) {
        for (;;) {
            if (eat("[")) {
                Val index = assignment();
                if (!eat("]")) throw ExprError("']' expected");
                // v[index] is computed as *(v + index), which brings element scaling and array
                // decay along and lets 2[a] work as it does in C.
                v = deref(apply("+", v, index));
            } else if (eat("->")) {
                v = member(deref(v), identifier());
            } else if (peek() == '.') {
                ++pos_;
                v = member(v, identifier());
            } else {
                return v;
            }
        }
    }

    // "(type)" ahead: the type; otherwise nothing is consumed.
    const CType* castType() {
        // A "(" can also open a parenthesised expression, so pos_ is put back when the first word
        // does not name a type.
        size_t save = pos_;
        if (!eat("(")) return nullptr;
        std::string w;
        if (!peekWord(w)) {
            pos_ = save;
            return nullptr;
        }
        static const char* const kTypeWords[] = {"struct", "union",  "enum",  "unsigned", "signed",
                                                 "int",    "char",   "short", "long",     "const",
                                                 "volatile", "void"};
        bool typeWord = false;
        for (const char* k : kTypeWords) typeWord |= w == k;
        VarRef ignored;
        // A type keyword settles it; another word counts as a type just when the scope has such a
        // type and no variable of that name, so (x) - 1 stays a subtraction when x is a variable.
        if (!typeWord && (!scope_.typeNamed(w) || scope_.variable(w, ignored))) {
            pos_ = save;
            return nullptr;
        }
        // The words of the type name, then its stars.
        std::string name;
        for (std::string x; peekWord(x);) {
            pos_ += x.size();
            if (x == "const" || x == "volatile") continue;
            // Words are joined with one space whatever the text had between them, the form
            // namedType compares: "unsigned   char" becomes "unsigned char".
            name += (name.empty() ? "" : " ") + x;
        }
        const CType* t = namedType(name);
        if (!t) throw ExprError("unknown type " + name);
        while (eat("*")) t = pointerTo(t);
        if (!eat(")")) throw ExprError("')' expected after the type");
        return t;
    }

    const CType* namedType(const std::string& name) {
        if (name == "void") return nullptr;
        if (const CType* t = scope_.typeNamed(name)) return t;
        for (const BuiltinType& b : kBuiltins)
            if (name == b.name) {
                made_.push_back(baseType(b.enc, b.name, b.size));
                return &made_.back();
            }
        return nullptr;
    }

    Val primary() {
        char c = peek();
        if (c == '(') {
            ++pos_;
            Val v = assignment();
            if (!eat(")")) throw ExprError("')' expected");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return number();
        if (c == '\'') return character();
        if (c == '$') {
            ++pos_;
            std::string r = identifier();
            uint32_t v = 0;
            // Checks that the register exists; the value is dropped and read again by load.
            // Keeping the object makes $eax = 5 possible, and this lookup happens in skipped
            // operands too.
            if (!scope_.reg(r, v)) throw ExprError("no register $" + r);
            Val o;
            o.kind = Val::Reg;
            o.reg = r;
            o.type = &kUInt;
            return o;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string n = identifier();
            VarRef ref;
            // Variables hide functions and other names. A function counts when "(" follows;
            // without it the word goes to scope_.name, whose answer is an int.
            if (scope_.variable(n, ref)) return fromRef(ref);
            uint32_t fn = 0;
            const CType* ret = nullptr;
            if (peek() == '(' && scope_.function(n, fn, ret)) return call(n, fn, ret);
            int32_t v = 0;
            if (scope_.name(n, v)) return intVal(uint32_t(v), false);
            throw ExprError("unknown symbol " + n);
        }
        throw ExprError(c ? std::string("unexpected '") + c + "'" : "unexpected end");
    }

    Val fromRef(const VarRef& ref) {
        Val o;
        o.type = ref.type ? ref.type : &kInt;
        if (ref.where == VarRef::Memory) {
            o.kind = Val::Mem;
            o.addr = ref.address;
        } else if (ref.where == VarRef::Register) {
            o.kind = Val::Reg;
            o.reg = ref.reg;
        } else {
            o.bits = uint64_t(ref.constant);
        }
        return o;
    }

    // name(arguments): int and pointer arguments as words, the result from eax (and edx).
    Val call(const std::string& name, uint32_t address, const CType* ret) {
        if (!eat("(")) throw ExprError("'(' expected");
        std::vector<uint32_t> args;
        if (!eat(")")) {
            for (;;) {
                // The grammar has no comma operator, so the comma after an argument ends it. decay
                // passes an array as the address of its first element.
                Val a = decay(assignment());
                if (!a.type->isScalar()) throw ExprError("argument " + std::to_string(args.size() + 1) +
                                                        " of " + name + " is not an int or a pointer");
                const CType* b = bareOf(a.type);
                // Each argument is one 32-bit word, so 8-byte integers are refused; a char of -1
                // is passed as 0xFFFFFFFF.
                if (b->kind == CType::Base && (b->encoding == CType::Float || b->size > 4))
                    throw ExprError("argument " + std::to_string(args.size() + 1) + " of " + name +
                                    " is not an int or a pointer");
                args.push_back(uint32_t(load(a)));
                if (eat(")")) break;
                if (!eat(",")) throw ExprError("',' or ')' expected");
            }
        }
        const CType* rb = ret ? ret->bare() : nullptr;
        if (rb && (rb->kind == CType::Struct || rb->kind == CType::Union || rb->kind == CType::Array ||
                   (rb->kind == CType::Base && rb->encoding == CType::Float)))
            throw ExprError("calls of " + name + " cannot return " + typeName(ret));
        Val out;
        out.type = ret ? ret : &kVoid;
        if (skip_) return out;
        uint32_t eax = 0, edx = 0;
        std::string err;
        if (!scope_.call(address, args, eax, edx, err)) throw ExprError(err);
        // An 8-byte result has its high half in edx: edx 1 and eax 2 make 0x100000002. Narrower
        // ones are cut from eax, so a char with eax 0x12345680 is 0x80, -128.
        out.bits = rb && rb->size == 8 ? (uint64_t(edx) << 32 | eax) : extend(eax, out.type);
        return out;
    }

    std::string identifier() {
        skipSpace();
        size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        if (start == pos_) throw ExprError("name expected");
        return text_.substr(start, pos_ - start);
    }

    Val number() {
        uint64_t v = 0;
        int base = 10;
        if (text_[pos_] == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] | 0x20) == 'x') {
            base = 16;
            pos_ += 2;
        } else if (text_[pos_] == '0') {
            // The leading 0 is left to be read as a digit, so a lone 0 parses as octal 0, and 010
            // is 8.
            base = 8;
        }
        size_t start = pos_;
        for (; pos_ < text_.size(); ++pos_) {
            int d = std::isdigit(static_cast<unsigned char>(text_[pos_]))
                        ? text_[pos_] - '0'
                        : std::isxdigit(static_cast<unsigned char>(text_[pos_])) && base == 16
                              ? (text_[pos_] | 0x20) - 'a' + 10
                              : -1;
            if (d < 0 || d >= base) break;
            v = v * unsigned(base) + unsigned(d);
            // Tested at each digit, so v stays below 2^32 before the next multiplication and the
            // 64-bit sum cannot overflow.
            if (v > 0xFFFFFFFFull) throw ExprError("number too large");
        }
        if (base == 16 && start == pos_) throw ExprError("hex digits expected");
        // As in C, an octal or hex literal past INT_MAX, or one with a U suffix, is unsigned; a
        // decimal one past INT_MAX (long long in C, which this evaluator lacks) wraps to int.
        bool uns = base != 10 && v > 0x7fffffffu;
        while (pos_ < text_.size() && (text_[pos_] | 0x20) == 'u') ++pos_, uns = true;
        if (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
            throw ExprError("bad number");
        return intVal(uint32_t(v), uns);
    }

    Val character() {
        ++pos_;
        if (pos_ >= text_.size()) throw ExprError("bad character");
        int32_t v;
        if (text_[pos_] == '\\') {
            if (++pos_ >= text_.size()) throw ExprError("bad character");
            char e = text_[pos_++];
            switch (e) {
                case 'n': v = '\n'; break;
                case 't': v = '\t'; break;
                case 'r': v = '\r'; break;
                case '0': v = 0; break;
                case '\\': v = '\\'; break;
                case '\'': v = '\''; break;
                default: throw ExprError("bad escape");
            }
        } else {
            // char is signed here, so a byte of 0xE9 gives -23, with type int as C has it.
            v = static_cast<signed char>(text_[pos_++]);
        }
        if (!eat("'")) throw ExprError("' expected");
        return intVal(uint32_t(v), false);
    }

    static const CType kVoid;

    const std::string& text_;
    ExprScope& scope_;
    size_t pos_ = 0;
    int depth_ = 0;
    // True while an operand is parsed whose value cannot matter. load then answers 0 for objects,
    // and assign and call return before they write or run anything.
    bool skip_ = false;
    std::deque<CType> made_;
};

const CType Parser::kVoid = [] {
    CType t;
    t.name = "void";
    return t;
}();

// Texts of values.
class Printer {
  public:
    explicit Printer(ExprScope& s) : scope_(s) {}

    std::string scalar(uint64_t bits, const CType* t) {
        const CType* b = bareOf(t);
        char buf[64];
        if (b->kind == CType::Pointer) {
            uint32_t a = uint32_t(bits);
            std::snprintf(buf, sizeof buf, "0x%x", unsigned(a));
            std::string out = buf;
            const CType* target = b->target ? b->target->bare() : nullptr;
            // A null pointer prints as a bare 0x0; otherwise a function pointer gets its symbol
            // and a char pointer the text it points to.
            if (a != 0 && target && target->kind == CType::Function) {
                std::string sym = scope_.symbolAt(a);
                if (!sym.empty()) out += " <" + sym + ">";
            } else if (a != 0 && b->target && isCharType(b->target)) {
                out += " " + cString(a, 200);
            }
            return out;
        }
        if (b->kind == CType::Enum) {
            int64_t v = int64_t(extend(bits, t));
            for (const CType::Enumerator& e : b->enumerators)
                if (e.value == v) return e.name;
            return std::to_string(v);
        }
        if (b->kind == CType::Base && b->encoding == CType::Float) {
            if (b->size == 4) {
                float f;
                uint32_t w = uint32_t(bits);
                std::memcpy(&f, &w, 4);
                std::snprintf(buf, sizeof buf, "%g", double(f));
            } else if (b->size == 8) {
                double d;
                std::memcpy(&d, &bits, 8);
                std::snprintf(buf, sizeof buf, "%g", d);
            } else {
                return "<floating-point value of " + std::to_string(b->size) + " bytes>";
            }
            return buf;
        }
        uint64_t v = extend(bits, t);
        bool sign = isSignedEnc(b);
        std::string out = sign ? std::to_string(int64_t(v)) : std::to_string(b->size >= 8 ? v : v & 0xffffffffu);
        if (isCharType(t)) {
            unsigned char ch = uint8_t(v);
            out += " " + charText(ch, '\'');
        }
        return out;
    }

    std::string object(const CType* t, uint32_t addr, int depth) {
        const CType* b = bareOf(t);
        if (depth > 8) return "{...}";
        switch (b->kind) {
            case CType::Struct: case CType::Union: {
                std::string out = "{";
                for (size_t i = 0; i < b->members.size(); ++i) {
                    const CType::Member& m = b->members[i];
                    if (i) out += ", ";
                    // Members are read one at a time, so one that cannot be read shows its error
                    // in place and the rest still print.
                    out += m.name + " = " + object(m.type, addr + m.offset, depth + 1);
                }
                return out + "}";
            }
            case CType::Array: {
                if (b->target && isCharType(b->target)) return charArray(addr, b->count);
                const CType* e = bareOf(b->target);
                std::string out = "{";
                uint32_t n = b->count < 100 ? b->count : 100;
                for (uint32_t i = 0; i < n; ++i) {
                    if (i) out += ", ";
                    out += object(b->target, addr + i * e->size, depth + 1);
                }
                if (b->count > n) out += "...";
                return out + "}";
            }
            case CType::Void: return "void";
            case CType::Function: return "{function}";
            default: {
                if (b->size == 0 || b->size > 8) return "<" + typeName(t) + ">";
                uint8_t buf[8] = {};
                if (!scope_.read(addr, buf, b->size)) return "<" + Parser::memoryError(addr) + ">";
                uint64_t bits = 0;
                for (uint32_t i = 0; i < b->size; ++i) bits |= uint64_t(buf[i]) << (8 * i);
                return scalar(bits, t);
            }
        }
    }

  private:
    static std::string charText(unsigned char ch, char quote) {
        char buf[8];
        if (ch == '\\' || ch == uint8_t(quote)) return std::string(1, quote) + "\\" + char(ch) + quote;
        if (ch >= 32 && ch < 127) return std::string(1, quote) + char(ch) + quote;
        std::snprintf(buf, sizeof buf, "%c\\%03o%c", quote, ch, quote);
        return buf;
    }
    static void appendChar(std::string& out, unsigned char ch) {
        char buf[8];
        if (ch == '"' || ch == '\\') out += std::string("\\") + char(ch);
        else if (ch >= 32 && ch < 127) out += char(ch);
        else std::snprintf(buf, sizeof buf, "\\%03o", ch), out += buf;
    }
    // A 0-terminated text at addr, at most limit characters.
    std::string cString(uint32_t addr, uint32_t limit) {
        std::string out = "\"";
        for (uint32_t i = 0; i < limit; ++i) {
            unsigned char ch;
            // Reading byte by byte shows text that runs up to unreadable memory: a failure at the
            // first character is an error, a later one ends the text with "...".
            if (!scope_.read(addr + i, &ch, 1)) return i == 0 ? "<" + Parser::memoryError(addr) + ">" : out + "\"...";
            if (ch == 0) return out + "\"";
            appendChar(out, ch);
        }
        return out + "\"...";
    }
    // A char array: its characters up to the first 0 (all of them when none is 0).
    std::string charArray(uint32_t addr, uint32_t count) {
        std::string out = "\"";
        uint32_t n = count < 200 ? count : 200;
        std::string bytes(n, '\0');
        if (n && !scope_.read(addr, bytes.data(), n)) return "<" + Parser::memoryError(addr) + ">";
        for (uint32_t i = 0; i < n && bytes[i]; ++i) appendChar(out, uint8_t(bytes[i]));
        return out + (count > n ? "\"..." : "\"");
    }

    ExprScope& scope_;
};

}  // namespace

std::string valueText(const CType* t, uint32_t address, ExprScope& scope) {
    Printer p(scope);
    // Unreadable memory ends up as <...> text within the answer rather than as an ExprError.
    return p.object(t, address, 0);
}

ExprResult evaluateExpression(const std::string& text, ExprScope& scope) {
    ExprParts parts;
    return inspectExpression(text, scope, parts);
}

namespace {
// At most this many parts are offered (an array of unknown or huge size).
constexpr uint32_t kMaxParts = 100000;

// b is a bare type. names follows the member order, and partName and partExpression index it the
// same way.
void describeParts(const CType* b, ExprParts& parts) {
    parts.names.clear();
    parts.count = 0;
    switch (b->kind) {
        case CType::Struct:
        case CType::Union:
            parts.kind = ExprParts::Record;
            for (const CType::Member& m : b->members) parts.names.push_back(m.name);
            parts.count = uint32_t(parts.names.size());
            break;
        case CType::Array:
            parts.kind = ExprParts::Array;
            parts.count = b->count < kMaxParts ? b->count : kMaxParts;
            break;
        case CType::Pointer: {
            parts.kind = ExprParts::Pointer;
            const CType* t = bareOf(b->target);
            parts.count = t && t->kind != CType::Void && t->kind != CType::Function ? 1 : 0;
            break;
        }
        default:
            parts.kind = ExprParts::Scalar;
            break;
    }
}
}  // namespace

std::string partName(const std::string& text, const ExprParts& parts, uint32_t index) {
    switch (parts.kind) {
        case ExprParts::Record:
            return index < parts.names.size() ? parts.names[index] : std::string();
        case ExprParts::Array:
            return "[" + std::to_string(index) + "]";
        case ExprParts::Pointer:
            return "*" + text;
        default:
            return {};
    }
}

// The parentheses keep text together whatever operators it has: p + 1 with index 2 becomes (p +
// 1)[2], where p + 1[2] would index the 1. The answer can go back into inspectExpression to open
// the part.
std::string partExpression(const std::string& text, const ExprParts& parts, uint32_t index) {
    switch (parts.kind) {
        case ExprParts::Record:
            return index < parts.names.size() ? "(" + text + ")." + parts.names[index]
                                              : std::string();
        case ExprParts::Array:
            return "(" + text + ")[" + std::to_string(index) + "]";
        case ExprParts::Pointer:
            return "*(" + text + ")";
        default:
            return {};
    }
}

ExprResult inspectExpression(const std::string& text, ExprScope& scope, ExprParts& parts) {
    ExprResult r;
    parts = ExprParts();
    try {
        Parser p(text, scope);
        // Assignments and calls in the text take effect here. Types made by p last until the end
        // of this block, so all output is turned to strings inside it.
        Val v = p.parse();
        Printer print(scope);
        const CType* b = bareOf(v.type);
        describeParts(b, parts);
        r.typeText = typeName(v.type);
        if (v.kind == Val::Mem) {
            r.hasAddress = true;
            r.address = v.addr;
        }
        if (v.type->isScalar()) {
            r.scalar = true;
            uint64_t bits = p.load(v);
            // The low 32 bits, so a 64-bit or floating-point value leaves raw bits here and its
            // full form in text.
            r.value = int32_t(uint32_t(bits));
            r.text = print.scalar(bits, v.type);
        } else if (v.kind == Val::Mem) {
            r.text = print.object(v.type, v.addr, 0);
        } else if (b->kind == CType::Void) {
            r.text = "void";
        } else {
            r.text = "<" + r.typeText + ">";
        }
        r.ok = true;
    } catch (const ExprError& e) {
        r.ok = false;
        r.text = e.what();
        // load can fail after describeParts has filled parts, for instance on unreadable memory,
        // so they are emptied again.
        parts = ExprParts();
    }
    return r;
}

}  // namespace xtal
