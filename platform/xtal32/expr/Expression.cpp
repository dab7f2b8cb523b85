// Tokens, a precedence-climbing parser and evaluation of the expression subset. Arithmetic is
// done on 32-bit two's complement words as C's int does (wrapping, no undefined cases): division
// by zero is an error, INT_MIN / -1 wraps to INT_MIN, shift counts use their low five bits.
#include "Expression.h"

#include <cctype>
#include <stdexcept>

namespace xtal {

namespace {

struct ExprError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Parser {
  public:
    Parser(const std::string& t, ExprScope& s) : text_(t), scope_(s) {}

    int32_t parse() {
        int32_t v = binary(0);
        skipSpace();
        if (pos_ < text_.size()) throw ExprError("syntax error at '" + text_.substr(pos_) + "'");
        return v;
    }

  private:
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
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
            return &o;
        }
        return nullptr;
    }

    int32_t binary(int minPrec) {
        int32_t left = unary();
        for (;;) {
            size_t save = pos_;
            const Op* o = nextOp();
            if (!o || o->prec <= minPrec) {
                pos_ = save;
                return left;
            }
            pos_ += std::char_traits<char>::length(o->text);
            std::string op = o->text;
            // The right side of && and || is parsed but not evaluated when the left decides.
            bool outer = skip_;
            if ((op == "&&" && !left) || (op == "||" && left)) skip_ = true;
            int32_t right = binary(o->prec);
            skip_ = outer;
            left = apply(op, left, right);
        }
    }

    int32_t apply(const std::string& op, int32_t a, int32_t b) const {
        uint32_t ua = uint32_t(a), ub = uint32_t(b);
        if (op == "+") return int32_t(ua + ub);
        if (op == "-") return int32_t(ua - ub);
        if (op == "*") return int32_t(ua * ub);
        if (op == "/" || op == "%") {
            if (b == 0) {
                if (skip_) return 0;
                throw ExprError("division by zero");
            }
            if (a == INT32_MIN && b == -1) return op == "/" ? INT32_MIN : 0;
            return op == "/" ? a / b : a % b;
        }
        if (op == "<<") return int32_t(ua << (ub & 31));
        if (op == ">>") return a >> (ub & 31);
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b;
        if (op == ">=") return a >= b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "&") return int32_t(ua & ub);
        if (op == "^") return int32_t(ua ^ ub);
        if (op == "|") return int32_t(ua | ub);
        if (op == "&&") return a && b;
        if (op == "||") return a || b;
        throw ExprError("unknown operator " + op);
    }

    int32_t unary() {
        if (++depth_ > 200) throw ExprError("expression too deep");
        int32_t v;
        if (eat("-")) v = int32_t(0u - uint32_t(unary()));
        else if (eat("+")) v = unary();
        else if (eat("!")) v = !unary();
        else if (eat("~")) v = ~unary();
        else v = primary();
        --depth_;
        return v;
    }

    int32_t primary() {
        char c = peek();
        if (c == '(') {
            ++pos_;
            int32_t v = binary(0);
            if (!eat(")")) throw ExprError("')' expected");
            return v;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) return number();
        if (c == '\'') return character();
        if (c == '$') {
            ++pos_;
            std::string r = identifier();
            uint32_t v = 0;
            if (!scope_.reg(r, v)) throw ExprError("no register $" + r);
            return int32_t(v);
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::string n = identifier();
            int32_t v = 0;
            if (!scope_.name(n, v)) throw ExprError("unknown symbol " + n);
            return v;
        }
        throw ExprError(c ? std::string("unexpected '") + c + "'" : "unexpected end");
    }

    std::string identifier() {
        size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        if (start == pos_) throw ExprError("name expected");
        return text_.substr(start, pos_ - start);
    }

    int32_t number() {
        uint64_t v = 0;
        int base = 10;
        if (text_[pos_] == '0' && pos_ + 1 < text_.size() && (text_[pos_ + 1] | 0x20) == 'x') {
            base = 16;
            pos_ += 2;
        } else if (text_[pos_] == '0') {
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
            if (v > 0xFFFFFFFFull) throw ExprError("number too large");
        }
        if (base == 16 && start == pos_) throw ExprError("hex digits expected");
        while (pos_ < text_.size() && (text_[pos_] | 0x20) == 'u') ++pos_;
        if (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
            throw ExprError("bad number");
        return int32_t(uint32_t(v));
    }

    int32_t character() {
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
            v = static_cast<signed char>(text_[pos_++]);
        }
        if (!eat("'")) throw ExprError("' expected");
        return v;
    }

    const std::string& text_;
    ExprScope& scope_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool skip_ = false;
};

}  // namespace

ExprResult evaluateExpression(const std::string& text, ExprScope& scope) {
    ExprResult r;
    try {
        Parser p(text, scope);
        r.value = p.parse();
        r.ok = true;
        r.text = std::to_string(r.value);
    } catch (const ExprError& e) {
        r.ok = false;
        r.text = e.what();
    }
    return r;
}

}  // namespace xtal
