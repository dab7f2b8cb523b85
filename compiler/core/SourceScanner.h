// SourceScanner: turns one Java source file into tokens with positions, values and lexical errors.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kavo {

class IStoreEntry;
class Name;

namespace Tokens {
constexpr int kIdentifier = 1;
constexpr int kCharLiteral = 2;
constexpr int kStringLiteral = 3;
constexpr int kIntLiteral = 4;
constexpr int kLongLiteral = 5;
constexpr int kFloatLiteral = 6;
constexpr int kDoubleLiteral = 7;
constexpr int kDot = 10;
constexpr int kComma = 11;
constexpr int kSemicolon = 12;
constexpr int kLParen = 13;
constexpr int kRParen = 14;
constexpr int kLBracket = 15;
constexpr int kRBracket = 16;
constexpr int kLBrace = 17;
constexpr int kRBrace = 18;
constexpr int kFirstOperator = 20;  // "+"
constexpr int kPlus = 20;
constexpr int kMinus = 21;
constexpr int kSlash = 29;
constexpr int kAssign = 34;
constexpr int kSlashAssign = 47;
constexpr int kLastOperator = 56;  // "&&"
constexpr int kFirstKeyword = 60;  // "abstract"
constexpr int kLastKeyword = 109;  // "false"
constexpr int kBadSymbol = 110;
constexpr int kEndOfInput = 111;
constexpr int kCount = 112;
}  // namespace Tokens

class SourceScanner {
  public:
    // The current token, read directly by the parser.
    int token = 0;
    int pos = 0;
    int lastEnd = 0;
    Name* name = nullptr;
    int64_t longValue = 0;
    double doubleValue = 0;
    std::u16string stringValue;
    bool deprecatedSeen = false;
    int errorPos = -1;
    int ch = 0;
    int line = 1;
    int lineStart = 0;
    std::vector<uint8_t> literal;
    int literalLength = 0;
    bool escaped = false;
    bool afterUnaryMinus = false;

    // Reads the whole file, converts it with the source encoding (none: bytes as they are) and
    // scans the first token.
    SourceScanner(IStoreEntry& file, const std::optional<std::string>& encoding);
    // The same over source bytes already in memory.
    SourceScanner(const uint8_t* bytes, size_t length, const std::optional<std::string>& encoding);
    virtual ~SourceScanner() = default;

    // Where scanning stands: everything the next tokens depend on (the current token with its
    // position and value, the character at hand, line and column, the error memo, the
    // deprecation flag), so that scanning can go on from there again over the same text.
    struct State {
        int token, pos, lastEnd;
        Name* name;
        int64_t longValue;
        double doubleValue;
        bool deprecatedSeen;
        int errorPos, ch, line, lineStart;
        bool escaped, afterUnaryMinus;
        int cursor, chStart;
        bool chFromEscape, tokenError;
    };
    // For a scanner made with `resume`: nothing is scanned until a state is restored.
    struct Resume {
        explicit Resume() = default;
    };
    // Scans source text kept from an earlier scanner (`text`), from states saved by it.
    SourceScanner(const std::vector<uint8_t>& text, Resume);

    // The current state (its token a brace, a keyword or an operator: no literal value or text
    // is kept).
    State save() const;
    // Continues from a state saved by a scanner over the same text.
    void restore(const State& state);
    // The text being scanned (escapes as they are, the end mark not included).
    std::vector<uint8_t> text() const;

    // Scans the next token into the fields above and answers its code.
    virtual int nextToken();
    // The display text of a token code for messages.
    virtual std::u16string tokenName(int code) const;

    // Registers the operator and keyword names; needs the name pool. Safe to call again.
    static void init();

  private:
    void start(std::vector<uint8_t>&& text, const std::optional<std::string>& encoding);
    void begin(size_t length);
    void place(size_t length);
    int position() const;
    int positionAt(int index) const;
    void advance();
    void skipBlanks();
    void skipIdentifierBytes();
    void resetTo(int index);
    bool tryEscape(bool strict);
    bool eligibleBackslash(int index) const;
    void lexError(int position, int number);
    void newLine();
    void append(uint8_t b);
    bool isRealEnd() const { return ch == 0x1A && !chFromEscape_; }
    int keywordToken(Name* n) const;
    Name* internRange(int from, int to, bool withEscapes) const;

    void scanIdentifier();
    void scanOperator();
    bool scanSlash();  // false after a comment: scanning starts again
    void scanNumber(int radix);
    void scanFloating();
    void convertInteger(int radix, bool isLong);
    void scanString();
    void scanChar();
    void escapeStep();

    int cursor_ = 0;   // index of the last byte of the current character
    int chStart_ = 0;  // index of its first byte (the backslash of an escape)
    bool chFromEscape_ = false;
    int endIndex_ = 0;  // index of the final end mark
    bool tokenError_ = false;
};

}  // namespace kavo
