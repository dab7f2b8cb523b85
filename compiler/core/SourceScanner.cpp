// SourceScanner: tokens, positions, literal values, comments and lexical errors of Java sources.
#include "SourceScanner.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "IStoreEntry.h"
#include "JavaLetters.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "SourceEncoding.h"
#include "TextCodec.h"

namespace kavo {

using namespace Tokens;

namespace {

// Turns Java source bytes into one token at a time, working on a single buffer that all scanners
// share and that this mark closes. A constructor fills the buffer, and unless scanning resumes
// from a saved state, begin() marks the end and scans the first token. nextToken() then dispatches
// on ch, the character at hand, to a scan method that leaves ch just behind the token. advance()
// decodes Unicode escapes on the way, while names are interned from the raw bytes. Errors go
// through lexError(), which makes the token kBadSymbol.
constexpr uint8_t kEndMark = 0x1A;
constexpr size_t kInitialBuffer = 65536;
// Bytes kept behind the end mark so that look-ahead never leaves the buffer.
constexpr size_t kPadding = 8;

// The order fixes the token codes: entry i gets kFirstOperator + i, so "/=" at index 27 is 47,
// kSlashAssign. An entry inserted or moved here needs the constants in Tokens changed with it.
const char* const kOperators[] = {
    "+",  "-",  "!",  "%",  "^",  "&",  "*",   "|",   "~",    "/",  ">",   "<",  "?",
    ":",  "=",  "++", "--", "==", "<=", ">=",  "!=",  "<<",   ">>", ">>>", "+=", "-=",
    "*=", "/=", "&=", "|=", "^=", "%=", "<<=", ">>=", ">>>=", "||", "&&"};
// Entry i gets kFirstKeyword + i, from "abstract" at 60 to "false" at 109, so the order must stay
// in step with Tokens. The literals null, true and false are scanned as keywords too.
const char* const kKeywords[] = {
    "abstract",     "break",      "case",     "catch",     "class",  "const",     "continue",
    "default",      "do",         "else",     "extends",   "final",  "finally",   "for",
    "if",           "implements", "import",   "interface", "native", "new",       "package",
    "private",      "protected",  "public",   "return",    "static", "super",     "switch",
    "synchronized", "this",       "volatile", "throw",     "throws", "transient", "try",
    "while",        "instanceof", "boolean",  "byte",      "char",   "double",    "float",
    "int",          "long",       "short",    "void",      "null",   "goto",      "true",
    "false"};

// Token codes of the operators by their text packed into an integer (first character lowest),
// open-addressed, so that scanning an operator interns nothing.
class OperatorTable {
  public:
    // Four characters fill the 32 bits of a key; a fifth would shift by 32, which is undefined, so
    // scanOperator() stops at this length.
    static constexpr size_t kMaxLength = 4;  // ">>>="

    // Adds the character at the given index to the key. ">>=" packs to 0x3D3E3E: '>' is 0x3E in
    // the two low bytes and '=' is 0x3D in the third.
    static uint32_t pack(uint32_t key, int index, int c) {
        return key | static_cast<uint32_t>(c) << (8 * index);
    }
    // Linear probing from the hashed slot. Key 0 marks a free slot, which works because no
    // operator packs to 0.
    void add(uint32_t key, int code) {
        size_t i = slotOf(key);
        while (keys_[i] != 0) i = (i + 1) % kSlots;
        keys_[i] = key;
        codes_[i] = static_cast<uint8_t>(code);
    }
    // The operator's token code, kIdentifier when no operator has that text.
    int find(uint32_t key) const {
        // The search ends at the first free slot. There always is one, since 37 operators go into
        // 128 slots.
        for (size_t i = slotOf(key); keys_[i] != 0; i = (i + 1) % kSlots)
            if (keys_[i] == key) return codes_[i];
        return kIdentifier;
    }

  private:
    static constexpr size_t kSlots = 128;
    // Keeps the top 7 bits of the 32-bit product, which gives a slot from 0 to 127; changing
    // kSlots means changing the shift as well.
    static size_t slotOf(uint32_t key) { return (key * 0x9E3779B1u) >> 25; }
    uint32_t keys_[kSlots] = {};
    uint8_t codes_[kSlots] = {};
};

// State shared by all scanners, the source text included. Making a scanner overwrites the text of
// the one before it, so an earlier scanner can go on only through text(), save() and the Resume
// constructor.
struct ScannerTables {
    std::vector<uint8_t> keywordTable;  // token code by name pool offset
    OperatorTable operators;
    // Null for the codes that have no fixed name here, such as literals and punctuation;
    // tokenName() spells those out itself.
    Name* tokenNames[kCount] = {};
    Name* deprecatedTag = nullptr;
    std::vector<uint8_t> buffer;  // the class-wide source buffer
};

ScannerTables* tables = nullptr;

// '/' is not among these because scanSlash() must first tell comments from operators. Each
// character listed is also an operator on its own, so the first lookup in scanOperator() succeeds.
bool isOperatorChar(int c) {
    switch (c) {
        case '!':
        case '%':
        case '&':
        case '*':
        case '+':
        case '-':
        case ':':
        case '<':
        case '=':
        case '>':
        case '?':
        case '^':
        case '|':
        case '~':
            return true;
        default:
            return false;
    }
}

// Has 256 entries so that any buffer byte can index it without a range check. Bytes from 128 up
// are false, which makes skipIdentifierBytes() stop there and lets scanIdentifier() note that the
// name is not plain ASCII.
constexpr std::array<bool, 256> kAsciiIdentPart = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 128; ++c)
        table[c] = c == '$' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                   (c >= 'a' && c <= 'z');
    return table;
}();

bool isAsciiIdentPart(int c) {
    return c >= 0 && c < 128 && kAsciiIdentPart[c];
}

// Answers -1 for anything but a hex digit; tryEscape() and scanNumber() use that as their stop
// signal.
int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void SourceScanner::init() {
    if (tables) return;
    tables = new ScannerTables();
    // The highest pool offset among the operator and keyword names decides the size of
    // keywordTable.
    int32_t largest = 0;
    for (int i = 0; i < kLastOperator - kFirstOperator + 1; ++i) {
        Name* n = Name::internByteArray(std::string_view(kOperators[i]));
        tables->tokenNames[kFirstOperator + i] = n;
        largest = std::max(largest, n->hashCode());
        uint32_t key = 0;
        for (int k = 0; kOperators[i][k] != 0; ++k)
            key = OperatorTable::pack(key, k, kOperators[i][k]);
        tables->operators.add(key, kFirstOperator + i);
    }
    for (int i = 0; i < kLastKeyword - kFirstKeyword + 1; ++i) {
        Name* n = Name::internByteArray(std::string_view(kKeywords[i]));
        tables->tokenNames[kFirstKeyword + i] = n;
        largest = std::max(largest, n->hashCode());
    }
    // Every offset starts as kIdentifier, and only the names registered above get their own code.
    // Names with offsets past the end are handled by keywordToken().
    tables->keywordTable.assign(static_cast<size_t>(largest) + 1, kIdentifier);
    for (int code = 0; code < kCount; ++code)
        if (tables->tokenNames[code])
            tables->keywordTable[tables->tokenNames[code]->hashCode()] = static_cast<uint8_t>(code);
    tables->buffer.resize(kInitialBuffer);
    tables->deprecatedTag = Name::internByteArray(std::string_view("@deprecated"));
}

SourceScanner::SourceScanner(IStoreEntry& file, const std::optional<std::string>& encoding) {
    init();
    std::vector<uint8_t>& buf = tables->buffer;
    // The result is taken as the size of the file even when it reaches or exceeds the space
    // offered. In that case the buffer grows to size + 1 and the file is read again: a 65536-byte
    // file fills the initial buffer exactly and so is read a second time.
    int32_t size = file.read(std::span<uint8_t>(buf.data(), buf.size()));
    if (size >= 0 && static_cast<size_t>(size) >= buf.size()) {
        buf.assign(static_cast<size_t>(size) + 1, 0);
        size = file.read(std::span<uint8_t>(buf.data(), buf.size()));
    }
    // A negative size is treated as an empty source, so the first token is the end of input.
    if (size < 0) size = 0;
    if (encoding) {
        // The bytes are copied out first because start() writes the decoded text back into this
        // same shared buffer.
        start(std::vector<uint8_t>(buf.begin(), buf.begin() + size), encoding);
    } else {
        // The bytes as they are: scan them where they were read.
        size_t needed = static_cast<size_t>(size) + 1 + kPadding;
        if (buf.size() < needed) buf.resize(needed);
        begin(static_cast<size_t>(size));
    }
}

SourceScanner::SourceScanner(const uint8_t* bytes, size_t length,
                             const std::optional<std::string>& encoding) {
    init();
    start(std::vector<uint8_t>(bytes, bytes + length), encoding);
}

void SourceScanner::start(std::vector<uint8_t>&& text, const std::optional<std::string>& encoding) {
    // Decoding comes first and the end mark follows the decoded text, so that encodings whose
    // units are wider than a byte keep a whole end mark.
    std::vector<uint8_t> decoded =
        encoding ? SourceEncoding::decode(text.data(), text.size(), encoding) : std::move(text);
    std::vector<uint8_t>& buf = tables->buffer;
    size_t needed = decoded.size() + 1 + kPadding;
    if (buf.size() < needed) buf.resize(needed);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!decoded.empty()) std::memcpy(buf.data(), decoded.data(), decoded.size());
    begin(decoded.size());
}

// Marks the end of the text that fills the start of the buffer (room for the marks is there)
// and scans the first token.
void SourceScanner::begin(size_t length) {
    // The end mark must be in place before the first character is looked at, since scanning relies
    // on it to stop.
    place(length);
    std::vector<uint8_t>& buf = tables->buffer;
    cursor_ = chStart_ = 0;
    ch = buf[0];
    chFromEscape_ = false;
    // advance() decodes an escape when it steps onto one, but the first character is not reached
    // through advance(), so it is checked here.
    if (ch == '\\') tryEscape(false);
    // This runs inside the constructor, so the virtual call reaches the nextToken() of this class
    // even when a derived scanner is being built.
    nextToken();
}

void SourceScanner::place(size_t length) {
    std::vector<uint8_t>& buf = tables->buffer;
    // Fills the end position and the padding behind it with marks, so reading one byte past the
    // cursor is valid even at the end.
    std::memset(buf.data() + length, kEndMark, 1 + kPadding);
    endIndex_ = static_cast<int>(length);
    CompilerUtil::check(buf[endIndex_] == kEndMark);
    // The size must not be zero, because append() grows the vector by doubling it.
    literal.assign(64, 0);
}

// Puts the text and end mark in place but leaves ch and the cursor at their defaults. restore()
// has to come before the first nextToken().
SourceScanner::SourceScanner(const std::vector<uint8_t>& text, Resume) {
    init();
    std::vector<uint8_t>& buf = tables->buffer;
    size_t needed = text.size() + 1 + kPadding;
    if (buf.size() < needed) buf.resize(needed);
    if (!text.empty()) std::memcpy(buf.data(), text.data(), text.size());
    place(text.size());
}

SourceScanner::State SourceScanner::save() const {
    // The values are matched to the State members by position, so this list must keep the order of
    // the struct.
    return State{token,    pos,       lastEnd,         name,   longValue, doubleValue,
                 deprecatedSeen, errorPos, ch, line,   lineStart, escaped,
                 afterUnaryMinus, cursor_, chStart_, chFromEscape_, tokenError_};
}

void SourceScanner::restore(const State& s) {
    // A state from a longer text would put the cursor behind the end mark.
    CompilerUtil::check(s.cursor <= endIndex_);
    token = s.token;
    pos = s.pos;
    lastEnd = s.lastEnd;
    name = s.name;
    longValue = s.longValue;
    doubleValue = s.doubleValue;
    // State carries no string value and no literal bytes, so both are emptied rather than left
    // over from another token.
    stringValue.clear();
    deprecatedSeen = s.deprecatedSeen;
    errorPos = s.errorPos;
    ch = s.ch;
    line = s.line;
    lineStart = s.lineStart;
    literalLength = 0;
    escaped = s.escaped;
    afterUnaryMinus = s.afterUnaryMinus;
    cursor_ = s.cursor;
    chStart_ = s.chStart;
    chFromEscape_ = s.chFromEscape;
    tokenError_ = s.tokenError;
}

std::vector<uint8_t> SourceScanner::text() const {
    const uint8_t* b = tables->buffer.data();
    return std::vector<uint8_t>(b, b + endIndex_);
}

// Columns beyond 1023 are clamped, so that they never carry into the line.
int SourceScanner::positionAt(int index) const {
    int column = index - lineStart + 1;
    if (column > 1023) column = 1023;
    if (column < 1) column = 1;
    return line * 1024 + column;
}

int SourceScanner::position() const {
    return positionAt(chStart_);
}

// Moves to the next character, decoding an escape found there. cursor_ is on the last byte of the
// current character, so one step is enough even after a six-byte escape. At the end mark the
// cursor stays put, and further calls keep answering the mark.
void SourceScanner::advance() {
    if (cursor_ < endIndex_) ++cursor_;
    chStart_ = cursor_;
    ch = tables->buffer[cursor_];
    chFromEscape_ = false;
    if (ch == '\\') tryEscape(false);
}

// Steps over the plain blanks after the current character at once, then onto the next
// character; what advance() would do one blank at a time (the end mark is no blank).
void SourceScanner::skipBlanks() {
    const uint8_t* b = tables->buffer.data();
    int i = cursor_;
    while (b[i + 1] == ' ' || b[i + 1] == '\t') ++i;
    cursor_ = i;
    advance();
}

// Steps over the plain ASCII identifier characters after the current one at once, leaving the
// cursor on the last of them for advance() (the end mark and a backslash are none).
void SourceScanner::skipIdentifierBytes() {
    const uint8_t* b = tables->buffer.data();
    int i = cursor_;
    while (kAsciiIdentPart[b[i + 1]]) ++i;
    // Only the cursor moves; ch and chStart_ are stale until the caller runs advance().
    cursor_ = i;
}

// Goes to a byte and takes it as it is: a backslash here stays a backslash, and a caller that
// wants the escape decoded must call tryEscape() itself.
void SourceScanner::resetTo(int index) {
    cursor_ = chStart_ = index;
    ch = tables->buffer[index];
    chFromEscape_ = false;
}

// A backslash starts an escape only when an even number of backslashes stands before it.
bool SourceScanner::eligibleBackslash(int index) const {
    int n = 0;
    while (index - 1 - n >= 0 && tables->buffer[index - 1 - n] == '\\') ++n;
    return n % 2 == 0;
}

// Decodes a Unicode escape at the cursor and answers whether ch now holds its character. When
// there is none, the lenient form leaves the backslash in ch without complaint, while the strict
// form, used at the start of a token, reports error 101 and steps over it.
bool SourceScanner::tryEscape(bool strict) {
    const std::vector<uint8_t>& buf = tables->buffer;
    int at = cursor_;
    if (buf[at + 1] != 'u' || !eligibleBackslash(at)) {
        if (strict) {
            lexError(positionAt(at), 101);
            advance();
        }
        return false;
    }
    // Java allows any number of u characters before the four hex digits.
    int p = at + 1;
    while (p < endIndex_ && buf[p] == 'u') ++p;
    int code = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        int d = p < endIndex_ ? hexValue(buf[p]) : -1;
        if (d < 0) {
            lexError(positionAt(p), 101);
            // Scanning goes on at the first character that is not a hex digit, which may itself
            // begin the next token.
            resetTo(p);
            return false;
        }
        code = code * 16 + d;
    }
    // The character now spans from the backslash to the last hex digit, so advance() continues
    // behind the escape and positions point at its start.
    cursor_ = p - 1;
    chStart_ = at;
    chFromEscape_ = true;
    escaped = true;
    if (code < 128)
        ch = code;
    else if (JavaLetters::isJavaLetter(static_cast<char16_t>(code)))
        ch = 'Z';
    else if (JavaLetters::isJavaLetterOrDigit(static_cast<char16_t>(code)))
        ch = '9';
    else
        ch = 127;
    return true;
}

// The flag outlives the token code: scan methods may still set token after an error, and
// nextToken() turns it back into kBadSymbol while the flag is set.
void SourceScanner::lexError(int position, int number) {
    Diagnostics::error(position, MessageCatalog::byNumber(number));
    token = kBadSymbol;
    errorPos = position;
    tokenError_ = true;
}

void SourceScanner::newLine() {
    ++line;
    advance();
    // Set after advance(), so the first character of the new line gets column 1.
    lineStart = chStart_;
}

void SourceScanner::append(uint8_t b) {
    if (static_cast<size_t>(literalLength) == literal.size()) literal.resize(literal.size() * 2);
    literal[literalLength++] = b;
}

int SourceScanner::keywordToken(Name* n) const {
    size_t offset = static_cast<size_t>(n->hashCode());
    // Names interned after the tables were built can have offsets beyond them; these are ordinary
    // identifiers.
    return offset < tables->keywordTable.size() ? tables->keywordTable[offset] : kIdentifier;
}

// Covers the bytes from `from` up to but not including `to`. Names with Unicode escapes or
// non-ASCII bytes go through internSource(), plain ones through internBytes().
Name* SourceScanner::internRange(int from, int to, bool withEscapes) const {
    const uint8_t* b = tables->buffer.data();
    return withEscapes ? Name::internSource(b, from, to - from)
                       : Name::internBytes(b, from, to - from);
}

int SourceScanner::nextToken() {
    // Taken before blanks and comments are skipped, so this is where the previous token ended,
    // while pos is where the new one begins.
    lastEnd = position();
    tokenError_ = false;
    bool redispatch = false;
    for (;;) {
        if (!redispatch) {
            // The character at hand may already be a decoded escape, for instance directly behind
            // a string literal, which returns without the reset at the end of the loop.
            escaped = chFromEscape_;
            pos = position();
        }
        redispatch = false;
        switch (ch) {
            case ' ':
            case '\t':
                skipBlanks();
                continue;
            case '\n':
            case '\f':
                newLine();
                continue;
            case '\r':
                newLine();
                // A carriage return and the line feed after it count as one line: the line feed is
                // stepped over and only lineStart moves.
                if (ch == '\n') {
                    advance();
                    lineStart = chStart_;
                }
                continue;
            case kEndMark:
                token = kEndOfInput;
                return token;
            case '"':
                scanString();
                return token;
            case '\'':
                scanChar();
                return token;
            case '(':
                token = kLParen;
                advance();
                break;
            case ')':
                token = kRParen;
                advance();
                break;
            case ',':
                token = kComma;
                advance();
                break;
            case ';':
                token = kSemicolon;
                advance();
                break;
            case '[':
                token = kLBracket;
                advance();
                break;
            case ']':
                token = kRBracket;
                advance();
                break;
            case '{':
                token = kLBrace;
                advance();
                break;
            case '}':
                token = kRBrace;
                advance();
                break;
            case '.': {
                // Remembered so that a dot not followed by a digit can go back to the character
                // right behind it.
                int afterDot = cursor_ + 1;
                literalLength = 0;
                append('.');
                advance();
                if (ch >= '0' && ch <= '9') {
                    scanFloating();
                } else {
                    token = kDot;
                    resetTo(afterDot);
                    if (ch == '\\') tryEscape(false);
                }
                break;
            }
            case '/':
                // After a comment there is no token yet, so the loop starts over with a new pos.
                if (!scanSlash()) continue;
                break;
            case '0':
                literalLength = 0;
                append('0');
                advance();
                if (ch == 'x' || ch == 'X') {
                    advance();
                    scanNumber(16);
                } else {
                    // A leading 0 means octal, but scanNumber() may still find a fraction or
                    // exponent; a lone 0 is converted as octal with value 0.
                    scanNumber(8);
                }
                break;
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                literalLength = 0;
                scanNumber(10);
                break;
            case '\\':
                // A raw backslash is met here when the previous token ended on an escape and was
                // reset to its first byte. The decoded character is then dispatched with pos and
                // escaped left as they are.
                if (!chFromEscape_ && tryEscape(true)) {
                    redispatch = true;  // on the character the escape stands for
                    continue;
                }
                // The strict attempt has already reported its error and moved on. What gets past
                // this line is a backslash that was itself written as an escape, which starts no
                // token.
                if (tokenError_) return token;
                advance();
                lexError(pos, 100);
                return token;
            default:
                if (ch == '$' || ch == '_' || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= 'a' && ch <= 'z')) {
                    scanIdentifier();
                } else if (isOperatorChar(ch)) {
                    scanOperator();
                } else if (ch >= 128 && !chFromEscape_ &&
                           JavaLetters::isJavaLetter(static_cast<char16_t>(ch))) {
                    escaped = true;
                    scanIdentifier();
                } else {
                    advance();
                    lexError(pos, 100);
                    return token;
                }
                break;
        }
        // A token that ends on an escaped character leaves that escape for the next scan.
        if (chFromEscape_) resetTo(chStart_);
        // scanIdentifier() and scanFloating() set token without looking at the error flag, so the
        // flag has the last word here.
        if (tokenError_) token = kBadSymbol;
        return token;
    }
}

void SourceScanner::scanIdentifier() {
    int from = chStart_;
    for (;;) {
        skipIdentifierBytes();
        advance();
        if (chFromEscape_) {
            // An escape that stands for no identifier character ends the name; chStart_ is then on
            // its backslash, which keeps it out of the interned range.
            if (!isAsciiIdentPart(ch) && ch != 'Z' && ch != '9') break;
        } else if (ch >= 128) {
            escaped = true;
        } else if (!isAsciiIdentPart(ch)) {
            break;
        }
    }
    // Keywords are recognised only after interning, by the pool offset of the name, so a keyword
    // written with escapes goes the same way.
    name = internRange(from, chStart_, escaped);
    token = keywordToken(name);
}

// The longest operator the characters form. Escapes here stand for ASCII operator characters
// (ch holds the character itself), so the text is the characters read.
void SourceScanner::scanOperator() {
    const OperatorTable& operators = tables->operators;
    uint32_t key = OperatorTable::pack(0, 0, ch);
    token = operators.find(key);
    name = tables->tokenNames[token];
    // Grows the operator one character at a time while the longer text is still an operator:
    // ">>>=" passes through ">", ">>" and ">>>", while "=-" stops after "=". This needs every
    // prefix of an operator to be an operator itself, which holds for kOperators.
    for (size_t length = 1;; ++length) {
        advance();
        if (!isOperatorChar(ch) || length == OperatorTable::kMaxLength) break;
        uint32_t longer = OperatorTable::pack(key, static_cast<int>(length), ch);
        int code = operators.find(longer);
        if (code == kIdentifier) break;
        key = longer;
        token = code;
        name = tables->tokenNames[code];
    }
}

bool SourceScanner::scanSlash() {
    advance();
    if (ch == '/') {
        for (;;) {
            advance();
            // The line end is left in place for nextToken(), which counts the line.
            if (isRealEnd() || ((ch == '\r' || ch == '\n') && !chFromEscape_)) return false;
            if ((ch == '\r' || ch == '\n') && chFromEscape_) {
                // A line end written as an escape closes the comment but is stepped over here, so
                // it does not raise the line count.
                advance();
                return false;
            }
        }
    }
    if (ch == '*') {
        advance();
        bool doc = ch == '*';
        bool lineStartState = true;
        for (;;) {
            if (isRealEnd()) {
                // Reported at the start of the comment, not at the end of the text; answering true
                // makes nextToken() return the bad token instead of scanning on.
                lexError(pos, 105);
                return true;
            }
            if (ch == '\r' || ch == '\n') {
                bool cr = ch == '\r';
                newLine();
                if (cr && ch == '\n') {
                    advance();
                    lineStart = chStart_;
                }
                lineStartState = true;
                continue;
            }
            if (ch == '*') {
                while (ch == '*') advance();
                if (ch == '/') {
                    advance();
                    return false;
                }
                continue;
            }
            // The tag counts only as the first thing on a line of a doc comment, after nothing but
            // blanks and stars. Within this class the flag is only raised or restored from a
            // State, so clearing it is up to the reader of the tokens.
            if (ch == '@' && doc && lineStartState && !chFromEscape_ &&
                chStart_ + 11 <= endIndex_ &&
                std::memcmp(tables->buffer.data() + chStart_, "@deprecated", 11) == 0)
                deprecatedSeen = true;
            if (ch >= '!') lineStartState = false;
            advance();
        }
    }
    if (ch == '=') {
        token = kSlashAssign;
        name = tables->tokenNames[kSlashAssign];
        advance();
    } else {
        token = kSlash;
        name = tables->tokenNames[kSlash];
    }
    return true;
}

void SourceScanner::scanNumber(int radix) {
    for (;;) {
        // Octal numbers accept 8 and 9 here because "08.5" is a valid floating literal; if it
        // stays an integer, convertInteger() rejects the digit.
        bool digit = radix == 16 ? hexValue(ch) >= 0 : (ch >= '0' && ch <= '9');
        if (!digit) break;
        append(static_cast<uint8_t>(ch));
        advance();
    }
    // In a hex number e, f and d have already been taken as digits, so they cannot be an exponent
    // or a suffix.
    if (radix != 16) {
        if (ch == '.') {
            append('.');
            advance();
            scanFloating();
            return;
        }
        if (ch == 'e' || ch == 'E' || ch == 'f' || ch == 'F' || ch == 'd' || ch == 'D') {
            scanFloating();
            return;
        }
    }
    if (ch == 'l' || ch == 'L') {
        convertInteger(radix, true);
        advance();
        if (!tokenError_) token = kLongLiteral;
    } else {
        convertInteger(radix, false);
        if (!tokenError_) token = kIntLiteral;
    }
}

void SourceScanner::convertInteger(int radix, bool isLong) {
    const int64_t limit = isLong ? INT64_MAX : INT32_MAX;
    // Hex and octal literals may use all the bits of the type, twice the signed range, so their
    // checks run on halved values: with d = 2 the step is 8 or 4.
    const int64_t d = radix == 10 ? 1 : 2;
    // token still holds the previous token at this point, so it must not be set before the
    // conversion. After a unary minus one more is allowed: for the last digit of 2147483648,
    // 2147483640 - 1 <= 2147483647 - 8 holds, while without the minus it fails.
    const int64_t f = (radix == 10 && afterUnaryMinus && token == kMinus) ? 1 : 0;
    const int64_t step = radix / d;
    int64_t value = 0;
    for (int i = 0; i < literalLength; ++i) {
        int e = TextCodec::digitValue(literal[i], radix);
        if (e < 0) {
            lexError(pos, 103);
            return;
        }
        // Tested before multiplying, so the products here cannot overflow. For the last digit of
        // 0xFFFFFFFF, value is 268435455, which equals limit / 8, and 2147483640 <= 2147483647 - 7
        // holds; a ninth F fails the first limit. A long that has used its top bit is negative, so
        // value >= 0 refuses another digit.
        if (!(value >= 0 && value <= limit / step && value * step - f <= limit - e / d)) {
            lexError(pos, 104);
            return;
        }
        value = static_cast<int64_t>(static_cast<uint64_t>(value) * static_cast<uint64_t>(radix) +
                                     static_cast<uint64_t>(e));
    }
    // An int is narrowed to 32 bits and sign-extended: 0xFFFFFFFF becomes -1, and 2147483648 after
    // a minus becomes -2147483648.
    longValue = isLong ? value : static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Continues a literal whose beginning is already in the buffer: a dot, digits, or digits with a
// dot.
void SourceScanner::scanFloating() {
    while (ch >= '0' && ch <= '9') {
        append(static_cast<uint8_t>(ch));
        advance();
    }
    token = kDoubleLiteral;
    // Digits of the exponent must not count as non-zero digits of the value: "0e5" is a proper
    // zero, not an underflow.
    int mantissaLength = literalLength;
    if (ch == 'e' || ch == 'E') {
        append(static_cast<uint8_t>(ch));
        advance();
        if (ch == '+' || ch == '-') {
            int signIndex = chStart_;
            append(static_cast<uint8_t>(ch));
            advance();
            if (!(ch >= '0' && ch <= '9')) {
                // A sign without digits is given back for the next token. The text then ends in
                // "e", which from_chars does not consume, so the literal is reported as malformed.
                --literalLength;
                resetTo(signIndex);
            }
        }
        while (ch >= '0' && ch <= '9') {
            append(static_cast<uint8_t>(ch));
            advance();
        }
    }
    // Measured before the suffix is added, because from_chars has to consume the text completely.
    int textLength = literalLength;
    if (ch == 'd' || ch == 'D') {
        append(static_cast<uint8_t>(ch));
        advance();
    } else if (ch == 'f' || ch == 'F') {
        append(static_cast<uint8_t>(ch));
        advance();
        token = kFloatLiteral;
    }
    const char* text = reinterpret_cast<const char*>(literal.data());
    const char* end = text + textLength;
    bool nonZeroDigit = false;
    for (int i = 0; i < mantissaLength; ++i)
        if (literal[i] >= '1' && literal[i] <= '9') nonZeroDigit = true;
    // strtod needs a terminating zero, which the literal buffer does not provide.
    std::string copy(text, end);
    std::errc ec;
    bool whole;
    double value = 0;
    if (token == kFloatLiteral) {
        // Parsed directly as float; going through double would round twice and could change the
        // last bit.
        float fv = 0;
        auto r = std::from_chars(text, end, fv);
        ec = r.ec;
        whole = r.ptr == end;
        value = fv;
    } else {
        auto r = std::from_chars(text, end, value);
        ec = r.ec;
        whole = r.ptr == end;
    }
    if (ec == std::errc::result_out_of_range && whole) {
        // Out of range: decide between overflow and underflow by the magnitude strtod sees.
        double rough = std::strtod(copy.c_str(), nullptr);
        // 1e40f is too large for a float but reads as 1e40 here, so it gives 108; 1e-50f is below
        // 1 and has a non-zero digit, so it gives 109.
        lexError(pos, rough > 1 ? 108 : (nonZeroDigit ? 109 : 102));
        return;
    }
    if (ec != std::errc() || !whole) {
        lexError(pos, 102);
        return;
    }
    if (std::isinf(value)) {
        lexError(pos, 108);
        return;
    }
    if (value == 0 && nonZeroDigit) {
        lexError(pos, 109);
        return;
    }
    doubleValue = value;
}

void SourceScanner::scanString() {
    literalLength = 0;
    advance();
    for (;;) {
        if (ch == '"') {
            // Escapes are kept as text while the literal is collected and decoded once, at the
            // closing quote.
            stringValue = TextCodec::decodeEscapes(literal.data(), literalLength);
            advance();
            if (!tokenError_) token = kStringLiteral;
            return;
        }
        if (ch == '\r' || ch == '\n' || isRealEnd()) {
            // The line end is not consumed, so the next scan counts the line and continues on the
            // following one.
            lexError(pos, 106);
            return;
        }
        escapeStep();
    }
}

void SourceScanner::scanChar() {
    literalLength = 0;
    advance();
    if (ch == '\'') {
        lexError(pos, 110);
        advance();
        return;
    }
    if (ch == '\r' || ch == '\n' || isRealEnd()) {
        lexError(pos, 106);
        return;
    }
    escapeStep();
    // Exactly one character may stand between the quotes; anything else at this point is reported
    // as unterminated.
    if (ch == '\'') {
        std::u16string v = TextCodec::decodeEscapes(literal.data(), literalLength);
        longValue = v.empty() ? 0 : v[0];
        advance();
        if (!tokenError_) token = kCharLiteral;
        return;
    }
    lexError(pos, 106);
}

// Takes one character of a string or character literal, possibly written as an escape, and appends
// it in the form that decodeEscapes() reads.
void SourceScanner::escapeStep() {
    if (ch == '\\' && !chFromEscape_) {
        advance();
        if (ch >= '0' && ch <= '7' && !chFromEscape_) {
            int value = ch - '0';
            // Three digits are allowed only after 0 to 3, so the value stays at or below 255: \377
            // is one character, while \477 is \47 followed by a 7.
            int maxDigits = ch <= '3' ? 3 : 2;
            advance();
            for (int n = 1; n < maxDigits && ch >= '0' && ch <= '7' && !chFromEscape_; ++n) {
                value = value * 8 + (ch - '0');
                advance();
            }
            append(static_cast<uint8_t>(value));
            return;
        }
        if (!chFromEscape_ && (ch == '"' || ch == '\'' || ch == '\\' || ch == 'b' || ch == 'f' ||
                               ch == 'n' || ch == 'r' || ch == 't')) {
            // The pair is kept undecoded, and since the second character is consumed here, an
            // escaped quote does not close the literal.
            append('\\');
            append(static_cast<uint8_t>(ch));
            advance();
            return;
        }
        if (ch >= 32) {
            // The wrong escape is reported but its character is still taken, so scanning goes on
            // to the closing quote.
            lexError(positionAt(chStart_), 101);
            if (chFromEscape_) {
                for (int i = chStart_; i <= cursor_; ++i) append(tables->buffer[i]);
            } else {
                append(static_cast<uint8_t>(ch));
            }
            advance();
        }
        return;  // a character below 32 is taken as the next one
    }
    if (chFromEscape_) {
        for (int i = chStart_; i <= cursor_; ++i) append(tables->buffer[i]);
    } else {
        append(static_cast<uint8_t>(ch));
    }
    advance();
}

std::u16string SourceScanner::tokenName(int code) const {
    switch (code) {
        case kIdentifier:
            return u"<identifier>";
        case kCharLiteral:
            return u"<character>";
        case kStringLiteral:
            return u"<string>";
        case kIntLiteral:
            return u"<integer>";
        case kLongLiteral:
            return u"<long integer>";
        case kFloatLiteral:
            return u"<float>";
        case kDoubleLiteral:
            return u"<double>";
        case kDot:
            return u"'.'";
        case kComma:
            return u"','";
        case kSemicolon:
            return u"';'";
        case kLParen:
            return u"'('";
        case kRParen:
            return u"')'";
        case kLBracket:
            return u"'['";
        case kRBracket:
            return u"']'";
        case kLBrace:
            return u"'{'";
        case kRBrace:
            return u"'}'";
        case kBadSymbol:
            return u"<bad symbol>";
        case kEndOfInput:
            return u"<end of input>";
        default:
            // Operators and keywords show their own text; codes without a name give an empty
            // string.
            if (code >= 0 && code < kCount && tables->tokenNames[code])
                return tables->tokenNames[code]->toString();
            return u"";
    }
}

}  // namespace kavo
