// SourceParser: recursive descent over the tokens of SourceScanner, binary operators by
// precedence on explicit stacks, panic-mode recovery with one report per token position.
#include "SourceParser.h"

#include <vector>

#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "DeferredBodies.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "ObjectBuffer.h"
#include "ParserActions.h"
#include "SourcePosition.h"
#include "SourceScanner.h"
#include "Symbol.h"
#include "TreeNode.h"
#include "TreeTags.h"
#include "TypeTags.h"

namespace kavo {

namespace {

// Token codes of the scanner: operators 20-56 and keywords 60-109 in their table order.
enum Token : int {
    // The codes fall into groups with gaps between them: identifier and literals take 1 to 7,
    // punctuation 10 to 18. Other functions here test a whole group by comparing its two ends, so
    // a new token has to go inside the right group and match the scanner's order.
    kIdentifier = 1,
    kCharLiteral,
    kStringLiteral,
    kIntLiteral,
    kLongLiteral,
    kFloatLiteral,
    kDoubleLiteral,
    kDot = 10,
    kComma,
    kSemicolon,
    kLParen,
    kRParen,
    kLBracket,
    kRBracket,
    kLBrace,
    kRBrace,
    kPlus = 20,
    kMinus,
    kBang,
    kPercent,
    kCaret,
    kAmp,
    kStar,
    kBar,
    kTilde,
    kSlash,
    kGt,
    kLt,
    kQuestion,
    kColon,
    kEq,
    kPlusPlus,
    kMinusMinus,
    kEqEq,
    kLtEq,
    kGtEq,
    kBangEq,
    kLtLt,
    kGtGt,
    kGtGtGt,
    // The run from kPlusEq (44) to kGtGtGtEq (54) must stay contiguous, because isAssignment()
    // takes that range as the compound assignments. Plain "=" sits apart at 34 and is tested
    // separately.
    kPlusEq,
    kMinusEq,
    kStarEq,
    kSlashEq,
    kAmpEq,
    kBarEq,
    kCaretEq,
    kPercentEq,
    kLtLtEq,
    kGtGtEq,
    kGtGtGtEq,
    kBarBar,
    kAmpAmp,
    kAbstract = 60,
    kBreak,
    kCase,
    kCatch,
    kClass,
    kConst,
    kContinue,
    kDefault,
    kDo,
    kElse,
    kExtends,
    kFinal,
    kFinally,
    kFor,
    kIf,
    kImplements,
    kImport,
    kInterface,
    kNative,
    kNew,
    kPackage,
    kPrivate,
    kProtected,
    kPublic,
    kReturn,
    kStatic,
    kSuper,
    kSwitch,
    kSynchronized,
    kThis,
    kVolatile,
    kThrow,
    kThrows,
    kTransient,
    kTry,
    kWhile,
    kInstanceof,
    // kBoolean (97) to kVoid (105) must stay contiguous for isBasicType(). The run includes void,
    // so this parser accepts void wherever it accepts another basic type.
    kBoolean,
    kByte,
    kChar,
    kDouble,
    kFloat,
    kInt,
    kLong,
    kShort,
    kVoid,
    kNull,
    kGoto,
    kTrue,
    kFalse,
    // The highest token code. kTokenCount is one above it, so the precedence table, which is
    // indexed by the current token without a range check, also has an entry for the end of input.
    kEndOfInput = 111,
    kTokenCount = 112,
};

// These checks pin the ends of the operator and keyword runs, and a few codes between them, to the
// scanner's constants. Since the enum counts upwards, an inserted or removed token shifts an end
// and stops the build; two tokens swapped inside a run would not be noticed unless one of them is
// pinned.
static_assert(kPlus == Tokens::kFirstOperator && kMinus == Tokens::kMinus);
static_assert(kSlash == Tokens::kSlash && kEq == Tokens::kAssign &&
              kSlashEq == Tokens::kSlashAssign);
static_assert(kAmpAmp == Tokens::kLastOperator && kAbstract == Tokens::kFirstKeyword);
static_assert(kFalse == Tokens::kLastKeyword && kEndOfInput == Tokens::kEndOfInput);
static_assert(kTokenCount == Tokens::kCount && kSemicolon == Tokens::kSemicolon);

// Set on a class declared while inMember is non-zero, and on each anonymous class. A class that is
// a direct member of another class does not get it, because classBodyMember() clears inMember
// around the declaration.
constexpr int kLocalClassFlag = SymbolFlags::kLocalClass;

// Binary precedence per token, -1 for no binary operator. instanceof binds like the relational
// operators, so "a" + o instanceof String tests the concatenation.
int precedence[kTokenCount];
constexpr int kRelational = 6;

// These three stay null until init() has run, which the constructor sees to. They are the last
// part of an "a.b.*" import, the method name given to constructors, and the name selected by
// "T.class".
Name* starName = nullptr;
Name* initName = nullptr;
Name* classKeyword = nullptr;

// The class-wide operator stack (with each operator's position) and operand stack.
std::vector<int> operatorStack(160);
// Runs parallel to operatorStack: entry i is the source position of operator i, so the two vectors
// must be resized together and share operatorTop.
std::vector<int> operatorPositions(160);
std::vector<TreeNode*> operandStack(161);
// Both tops give the next free slot, not the last used one. They are shared by all parser objects,
// so no parser may be constructed while another is inside binary(): the constructor sets both back
// to zero and would drop the pending operands.
size_t operatorTop = 0;
size_t operandTop = 0;

bool isBasicType(int token) {
    return token >= kBoolean && token <= kVoid;
}

bool isAssignment(int token) {
    return token == kEq || (token >= kPlusEq && token <= kGtGtGtEq);
}

bool isDeclarationTag(int tag) {
    // A tree with one of these tags brings a name or a scope with it, so embeddedStatement() does
    // not return it bare but puts it in a block.
    return tag == TreeTags::kVarDecl || tag == TreeTags::kClassDecl ||
           tag == TreeTags::kMethodDecl || tag == TreeTags::kCatch;
}

// The tags an expression statement may have: assignments, increments and decrements, calls,
// instance creations, and erroneous trees (already reported).
bool isStatementTag(int tag) {
    // Relies on the tag order: plain and compound assignments form one run, prefix and postfix
    // increments and decrements another. A new tag placed inside either run becomes a legal
    // statement without any change here.
    return (tag >= TreeTags::kAssign && tag <= TreeTags::kLastAssignOp) ||
           (tag >= TreeTags::kPreInc && tag <= TreeTags::kPostDec) || tag == TreeTags::kCall ||
           tag == TreeTags::kNewInstance || tag == TreeTags::kError;
}

int modifierFlag(int token) {
    // The result 0 stands for "not a modifier" and ends the loop in parseModifiers(). Whether a
    // modifier suits the declaration that follows is not decided here; "volatile class" passes
    // this point like "public class".
    switch (token) {
        case kPublic:
            return SymbolFlags::kPublic;
        case kPrivate:
            return SymbolFlags::kPrivate;
        case kProtected:
            return SymbolFlags::kProtected;
        case kStatic:
            return SymbolFlags::kStatic;
        case kFinal:
            return SymbolFlags::kFinal;
        case kSynchronized:
            return SymbolFlags::kSynchronized;
        case kVolatile:
            return SymbolFlags::kVolatile;
        case kTransient:
            return SymbolFlags::kTransient;
        case kNative:
            return SymbolFlags::kNative;
        case kAbstract:
            return SymbolFlags::kAbstract;
        default:
            return 0;
    }
}

// Room for ten more entries on both stacks: one operator per precedence level is pending at most.
void ensureStackRoom() {
    if (operatorTop + 10 > operatorStack.size()) {
        operatorStack.resize(operatorStack.size() * 2);
        operatorPositions.resize(operatorPositions.size() * 2);
    }
    if (operandTop + 10 > operandStack.size()) operandStack.resize(operandStack.size() * 2);
}

}  // namespace

void SourceParser::init() {
    // The names and the table are file-level state, so one run serves every later parser. The flag
    // is set before the work and nothing is locked, so the first construction must not race with
    // another.
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* word : {"byte", "boolean", "char", "double", "float", "int", "long", "short",
                             "void", "null", "true", "false"})
        Name::internByteArray(std::string_view(word));
    starName = Name::internByteArray(std::string_view("*"));
    initName = Name::internByteArray(std::string_view("<init>"));
    classKeyword = Name::internByteArray(std::string_view("class"));
    // The table starts out as zeros, and 0 is the valid level of "||". Without this fill, binary()
    // would take any token, even ";" or the end of input, for an operator. The fill therefore has
    // to come before the assignments below.
    for (int& p : precedence) p = -1;
    precedence[kBarBar] = 0;
    precedence[kAmpAmp] = 1;
    precedence[kBar] = 2;
    precedence[kCaret] = 3;
    precedence[kAmp] = 4;
    // Higher numbers bind tighter, and operators on one level share a number so that they
    // associate to the left. In "a == b < c" the "<" (6) outranks "==" (5), which gives a == (b <
    // c).
    precedence[kEqEq] = precedence[kBangEq] = 5;
    precedence[kLt] = precedence[kGt] = precedence[kLtEq] = precedence[kGtEq] = kRelational;
    precedence[kInstanceof] = kRelational;
    precedence[kLtLt] = precedence[kGtGt] = precedence[kGtGtGt] = 7;
    precedence[kPlus] = precedence[kMinus] = 8;
    precedence[kStar] = precedence[kSlash] = precedence[kPercent] = 9;
}

SourceParser::SourceParser(SourceScanner* scanner, ParserActions* actions)
    : scanner(scanner), actions(actions) {
    init();
    // An exception thrown out of an expression leaves entries on the shared stacks. Starting from
    // zero keeps them from becoming the base of this parser's expressions.
    operatorTop = 0;
    operandTop = 0;
}

int SourceParser::token() const {
    return scanner->token;
}

int SourceParser::pos() const {
    return scanner->pos;
}

void SourceParser::next() {
    scanner->nextToken();
}

// ---------------------------------------------------------------------------------------------
// Error reporting and recovery

void SourceParser::syntaxError(int position, const CompilerMessage* message) {
    // The test uses the current token, not the position argument, which may lie on an earlier
    // line. If the parser still stands where the last recovery stopped, this is a consequence of
    // the same mistake and stays silent.
    if (pos() != scanner->errorPos) Diagnostics::error(position, message);
    skip();
    // Must follow skip(): the position recorded is where recovery ended. skip() may not have moved
    // at all, for instance when the token is already ";", so a caller that loops has to consume
    // something itself.
    scanner->errorPos = pos();
}

void SourceParser::syntaxError(int position, const CompilerMessage* message,
                               const MessageArg& arg) {
    if (pos() != scanner->errorPos) Diagnostics::error(position, message, arg);
    skip();
    scanner->errorPos = pos();
}

// Advances to a ";" outside what the skip opened, an unmatched "}", "class", "interface" or the
// end of input, without consuming it.
void SourceParser::skip() {
    // Counts open "{" and "(" together. With "( a ; b ) ;" the first ";" is seen at depth 1 and
    // passed, and the skip stops at the second. "class" and "interface" stop it at any depth, so a
    // missing brace does not swallow the next type.
    int depth = 0;
    for (;;) {
        switch (token()) {
            case kEndOfInput:
            case kClass:
            case kInterface:
                return;
            case kSemicolon:
                if (depth == 0) return;
                break;
            case kRBrace:
                if (depth == 0) return;
                --depth;
                break;
            case kLBrace:
            case kLParen:
                ++depth;
                break;
            case kRParen:
                // A ")" without a partner is common after an error inside parentheses. It is
                // passed without letting the depth go below zero, which would hide the ";" or "}"
                // that should end the skip.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
        next();
    }
}

// Past the nesting bound: error 900 once, and the rest of the source is skipped, so every open
// construct ends at the end of input.
void SourceParser::tooDeep() {
    // The flag keeps the message to one per parse, although many open constructs may pass the
    // bound while they unwind. memberBody() also reads it, to give up deferring bodies from here
    // on.
    if (!nestingReported) Diagnostics::error(pos(), MessageCatalog::m900);
    nestingReported = true;
    while (token() != kEndOfInput) next();
    // The callers still expect their closing tokens and find the end of input instead. With the
    // error position set here, their syntaxError() calls report nothing.
    scanner->errorPos = pos();
}

// Goes further than skip(): it also passes ";" and "}". Modifiers in front of the next class are
// lost, since the parser resumes at the keyword itself.
void SourceParser::skipToTypeDeclaration() {
    while (token() != kClass && token() != kInterface && token() != kEndOfInput) next();
}

// A missing token that belongs at the end of the previous line is reported there.
void SourceParser::expect(int expected) {
    if (token() == expected) {
        next();
        return;
    }
    // For "int a" followed by "}" on the next line, the missing ";" is reported behind "a" and not
    // at the brace. When both tokens share a line, the current token is the better place.
    int at = SourcePosition::line(scanner->lastEnd) < SourcePosition::line(pos()) ? scanner->lastEnd
                                                                                  : pos();
    syntaxError(at, MessageCatalog::m200, scanner->tokenName(expected));
    // Recovery may have stopped at the very token wanted. In "return a b;" the ";" is missing at
    // "b", the skip runs up to the ";", and it is consumed here, so the next statement starts
    // clean.
    if (token() == expected) next();
}

Name* SourceParser::ident() {
    if (token() == kIdentifier) {
        Name* name = scanner->name;
        next();
        return name;
    }
    // The token is not an identifier, so this reports and skips. skip() does not stop at
    // identifiers, so no name can be picked up afterwards and the caller gets the error name,
    // never null.
    expect(kIdentifier);
    return CompilerUtil::errorName;
}

// The shared erroneous tree; the facts say "erroneous" so that no second report follows.
TreeNode* SourceParser::erroneous(int position) {
    // These facts describe the last node built, and callers decide by them right after parsing.
    // With kError and both flags at 0, no operator, call or declaration is attached to the
    // erroneous tree, and expressionTest() stays silent about it.
    actions->lastTag = TreeTags::kError;
    actions->lastPos = position;
    actions->mayBeExpr = 0;
    actions->mayBeType = 0;
    return TreeNode::errorTree();
}

// ---------------------------------------------------------------------------------------------
// Compilation unit and declarations

ObjectBuffer* SourceParser::parseCompilationUnit() {
    // The result is one flat list in source order: the package if present, then imports, then
    // types. A package clause or an import after the first type is no longer recognised and is
    // reported by typeDeclaration().
    ObjectBuffer* defs = actions->newList();
    if (token() == kPackage) {
        int p = pos();
        next();
        TreeNode* name = qualifiedName();
        expect(kSemicolon);
        actions->append(defs, actions->newPackage(p, name));
    }
    while (token() == kImport) {
        int p = pos();
        next();
        int namePos = pos();
        // Builds the name leaning to the left, so "import a.b.*;" becomes ((a . b) . *). The loop
        // is separate from qualifiedName() because it also takes the star, after which no further
        // part may follow.
        TreeNode* name = actions->newIdent(namePos, ident());
        while (token() == kDot) {
            int dotPos = pos();
            next();
            if (token() == kStar) {
                next();
                name = actions->newSelect(dotPos, name, starName);
                break;
            }
            name = actions->newSelect(dotPos, name, ident());
        }
        expect(kSemicolon);
        actions->append(defs, actions->newImport(p, name));
    }
    while (token() != kEndOfInput) typeDeclaration(defs);
    return defs;
}

TreeNode* SourceParser::qualifiedName() {
    int p = pos();
    TreeNode* name = actions->newIdent(p, ident());
    while (token() == kDot) {
        int dotPos = pos();
        next();
        name = actions->newSelect(dotPos, name, ident());
    }
    return name;
}

void SourceParser::typeDeclaration(ObjectBuffer* defs) {
    // Equal positions mean that nothing has been consumed since the last recovery. Trying to parse
    // a declaration at this token could only fail again.
    if (pos() == scanner->errorPos) {
        // An error was just reported here: resume at the next class or interface.
        skipToTypeDeclaration();
        if (token() == kEndOfInput) return;
    }
    if (token() == kSemicolon) {
        next();
        return;
    }
    int mods = parseModifiers();
    if (token() == kClass || token() == kInterface) {
        actions->append(defs, classDeclaration(mods));
        return;
    }
    // skip() stops in front of an unmatched "}" without taking it. Consuming the braces moves the
    // parser off the error position, so in "} public class B" the "public" is then read as a
    // modifier instead of being skipped.
    syntaxError(pos(), MessageCatalog::m202);
    while (token() == kRBrace) next();
}

int SourceParser::parseModifiers() {
    int mods = 0;
    // The scanner raises this flag while reading ahead, so it is already set when the first
    // modifier is the current token. It is cleared once read so that it marks one declaration and
    // not the following ones too.
    if (scanner->deprecatedSeen) {
        mods = SymbolFlags::kDeprecated;
        scanner->deprecatedSeen = false;
    }
    for (int flag = modifierFlag(token()); flag != 0; flag = modifierFlag(token())) {
        // A repeated modifier is reported but parsing goes on with the flag set once, so "public
        // public int a;" still yields a public field.
        if (mods & flag) Diagnostics::error(pos(), MessageCatalog::m208);
        mods |= flag;
        next();
    }
    return mods;
}

TreeNode* SourceParser::classDeclaration(int mods) {
    // Callers that have read the modifiers stand at "class" or "interface", so this adds nothing
    // for them. blockStatement() passes 0 for a bare local class, and the deprecation mark is
    // picked up here.
    mods |= parseModifiers();
    if (inMember) mods |= kLocalClassFlag;
    int p = pos();
    bool isInterface = token() == kInterface;
    next();
    Name* name = ident();
    TreeNode* extending = nullptr;
    ObjectBuffer* implementing = nullptr;
    if (isInterface) {
        // An interface's "extends" list is stored where a class keeps its "implements" list, so
        // later code finds superinterfaces in one place; extending stays null for it.
        mods |= SymbolFlags::kInterface;
        if (token() == kExtends) {
            next();
            implementing = typeList();
        }
    } else {
        if (token() == kExtends) {
            next();
            extending = term(kType);
        }
        if (token() == kImplements) {
            next();
            implementing = typeList();
        }
    }
    // The list handed to newClassDecl() is empty when there is no such clause, not null.
    if (implementing == nullptr) implementing = actions->newList();
    TreeNode* body = classBody(name, isInterface);
    return actions->newClassDecl(p, name, mods, extending, implementing, body);
}

ObjectBuffer* SourceParser::typeList() {
    ObjectBuffer* types = actions->newList();
    actions->append(types, term(kType));
    while (token() == kComma) {
        next();
        actions->append(types, term(kType));
    }
    return types;
}

TreeNode* SourceParser::classBody(Name* className, bool isInterface) {
    Nest nest(this);
    int p = pos();
    // Announces the body before a single member is read. The name is null for an anonymous class,
    // and the last argument tells whether the class lies inside a member body or field
    // initializer.
    actions->beginClassBody(p, className, inMember != 0);
    expect(kLBrace);
    ObjectBuffer* members = actions->newList();
    while (token() != kRBrace && token() != kEndOfInput)
        classBodyMember(members, className, isInterface);
    // The span runs from "{" to the position of "}", so the node has to be built before expect()
    // moves past the closing brace.
    TreeNode* body = actions->newBlockSpan(p, pos(), members, 0);
    expect(kRBrace);
    return body;
}

void SourceParser::classBodyMember(ObjectBuffer* members, Name* className, bool isInterface) {
    if (token() == kSemicolon) {
        next();
        return;
    }
    // The old value is put back on each path below that changes inMember. Members of a local class
    // set and restore it themselves, and the enclosing method body must still see 1 afterwards.
    uint8_t saved = inMember;
    int mods = parseModifiers();
    // A modifier other than static, such as "public {", keeps this from being an initializer; the
    // code below then looks for a type at "{" and reports it. The same happens for a block in an
    // interface.
    if (token() == kLBrace && !isInterface &&
        (mods & ~(SymbolFlags::kStatic | SymbolFlags::kDeprecated)) == 0) {
        // An initializer block; 8 marks a static one.
        inMember = 1;
        ++members_;
        actions->append(members, memberBody(mods & SymbolFlags::kStatic));
        --members_;
        inMember = saved;
        return;
    }
    if (token() == kClass || token() == kInterface) {
        if (isInterface) {
            Diagnostics::error(pos(), MessageCatalog::m222);
            // skip() stops at "class" and "interface" without moving, so the keyword has to be
            // consumed first. No tree is added for the rejected type.
            next();
            skip();
        } else {
            // A class declared directly in a class body is a member and not local, even when the
            // outer class sits in a method. With inMember at 0, classDeclaration() leaves the
            // local flag off.
            inMember = 0;
            actions->append(members, classDeclaration(mods));
        }
        inMember = saved;
        return;
    }
    inMember = 1;
    ++members_;
    // Kept before term() reads on, because the scanner's name changes with the tokens. At this
    // point it may turn out to be a type, a constructor's name or a method without a result type.
    Name* firstName = token() == kIdentifier ? scanner->name : nullptr;
    int firstPos = pos();
    TreeNode* type = term(kType);
    // In class Foo, "Foo(int x)" is first read as a type; the "(" and the matching name reveal the
    // constructor. Names are compared by pointer. The kIdent test excludes "a.Foo(", and in an
    // anonymous class className is null, so no constructor is recognised there.
    if (token() == kLParen && !isInterface && actions->lastTag == TreeTags::kIdent &&
        firstName != nullptr && firstName == className) {
        methodRest(members, firstPos, mods, nullptr, initName);
    } else if (token() == kLParen && actions->mayBeExpr) {
        // A method name without a result type.
        Diagnostics::error(firstPos, MessageCatalog::m215);
        // The method is kept with an erroneous result type so that its parameters and body are
        // still parsed and checked for syntax.
        TreeNode* result = actions->newTypeIdent(firstPos, CompilerUtil::errorName);
        methodRest(members, firstPos, mods, result,
                   firstName != nullptr ? firstName : CompilerUtil::errorName);
    } else {
        int namePos = pos();
        Name* name = ident();
        if (token() == kLParen) {
            methodRest(members, namePos, mods, type, name);
        } else {
            // Fields of an interface must be initialised.
            for (;;) {
                // Each variable starts from the shared base type. In "int a[], b;" a gets an array
                // type wrapped around the int node and b the int node itself, so changing that
                // node in place would affect both.
                TreeNode* fieldType = withArrayLevels(type);
                TreeNode* init = nullptr;
                if (token() == kEq) {
                    next();
                    init = variableInitializer();
                } else if (isInterface) {
                    syntaxError(pos(), MessageCatalog::m214);
                }
                actions->append(members, actions->newVarDecl(namePos, name, mods, fieldType, init));
                if (token() != kComma) break;
                next();
                namePos = pos();
                name = ident();
            }
            expect(kSemicolon);
        }
    }
    --members_;
    inMember = saved;
}

void SourceParser::methodRest(ObjectBuffer* members, int position, int mods, TreeNode* resultType,
                              Name* name) {
    expect(kLParen);
    ObjectBuffer* params = actions->newList();
    if (token() != kRParen) {
        actions->append(params, formalParameter());
        while (token() == kComma) {
            next();
            actions->append(params, formalParameter());
        }
    }
    expect(kRParen);
    // Brackets after the parameter list belong to the result: "int f()[]" returns int[]. A
    // constructor has no result type, and brackets there are left to be reported as a missing
    // body.
    if (resultType != nullptr) resultType = withArrayLevels(resultType);
    ObjectBuffer* thrown;
    if (token() == kThrows) {
        next();
        thrown = typeList();
    } else {
        thrown = actions->newList();
    }
    TreeNode* body = nullptr;
    // A ";" instead of a body leaves body null, which marks a method without code. Whether the
    // modifiers allow that is not tested here. Any other token goes to memberBody(), which reports
    // a missing "{".
    if (token() == kSemicolon) {
        next();
    } else {
        body = memberBody(0);
    }
    actions->append(members, actions->newMethodDecl(position, TreeTags::kMethodDecl, name, mods,
                                                    resultType, params, thrown, body));
}

TreeNode* SourceParser::formalParameter() {
    int mods = 0;
    if (token() == kFinal) {
        mods = SymbolFlags::kFinal;
        next();
    }
    TreeNode* type = term(kType);
    int p = pos();
    Name* name = ident();
    return actions->newVarDecl(p, name, mods, withArrayLevels(type), nullptr);
}

// "[" "]" pairs after a declarator, a parameter list or the first pair of a creation.
TreeNode* SourceParser::withArrayLevels(TreeNode* type) {
    // Each pair wraps the type once more, so "x[][]" on base type int gives an array of int
    // arrays. With no bracket the type comes back as the same node.
    while (token() == kLBracket) {
        next();
        expect(kRBracket);
        type = actions->newArrayType(type->position, type);
    }
    return type;
}

void SourceParser::variableDeclarators(ObjectBuffer* list, int mods, TreeNode* type,
                                       bool requireInit) {
    for (;;) {
        int p = pos();
        Name* name = ident();
        // Wraps a fresh array type per variable around the one type node that the declarators
        // share. requireInit decides only whether a missing "=" is an error.
        TreeNode* varType = withArrayLevels(type);
        TreeNode* init = nullptr;
        if (token() == kEq) {
            next();
            init = variableInitializer();
        } else if (requireInit) {
            syntaxError(pos(), MessageCatalog::m214);
        }
        actions->append(list, actions->newVarDecl(p, name, mods, varType, init));
        if (token() != kComma) return;
        next();
    }
}

TreeNode* SourceParser::variableInitializer() {
    if (token() == kLBrace) return arrayInitializer(nullptr, pos());
    return parseExpression();
}

TreeNode* SourceParser::arrayInitializer(TreeNode* arrayType, int position) {
    Nest nest(this);
    expect(kLBrace);
    ObjectBuffer* elements = actions->newList();
    // Accepts "{,}" as an empty initializer. In the loop below a comma before "}" is consumed and
    // the test then ends the loop, so "{1, 2,}" has two elements.
    if (token() == kComma) {
        next();
    } else {
        while (token() != kRBrace && token() != kEndOfInput) {
            actions->append(elements, variableInitializer());
            if (token() != kComma) break;
            next();
        }
    }
    expect(kRBrace);
    return actions->newArrayInit(position, elements, arrayType);
}

// ---------------------------------------------------------------------------------------------
// Blocks and statements

TreeNode* SourceParser::block(int flags) {
    int p = pos();
    expect(kLBrace);
    ObjectBuffer* stats = actions->newList();
    for (;;) {
        // Returns at "case" and "default" because switch groups end there. A plain block has no
        // use for them, so they are reported and the loop carries on with the same list, which
        // keeps the statements after them.
        blockStatements(stats);
        if (token() != kCase && token() != kDefault) break;
        syntaxError(pos(), MessageCatalog::m213, scanner->tokenName(token()));
    }
    // Nested blocks write this member as well, but the outer block writes it last. memberBody()
    // relies on that when it reads the end of the body just parsed.
    blockEnd = pos();
    TreeNode* b = actions->newBlockSpan(p, blockEnd, stats, flags);
    expect(kRBrace);
    return b;
}

// A body that reports nothing reads the same a second time from the same scanner state and
// nesting; one that reports (or a source past the nesting bound) keeps its trees.
TreeNode* SourceParser::memberBody(int flags) {
    // members_ is 1 in a method or initializer of a top-level or member class. Bodies of local and
    // anonymous classes see at least 2 and are parsed in line, because they are read again as part
    // of the outer body. Without a "{" the body is erroneous and there is nothing to defer.
    if (!deferred || members_ != 1 || nestingReported || token() != kLBrace) return block(flags);
    int p = pos();
    // Scanner state, nesting and the report counter have to be taken before block() changes them.
    // The first two are needed to repeat the parse, the counter to find out whether this pass
    // asked for any diagnostic.
    SourceScanner::State start = scanner->save();
    int startNesting = nesting;
    uint32_t asked = Diagnostics::asked;
    deferred->beginScratch();
    TreeNode* b;
    try {
        b = block(flags);
    } catch (...) {
        // Closes the scratch section on the way out, so that the exception does not leave it open.
        deferred->endScratch(true);
        throw;
    }
    bool keep = asked != Diagnostics::asked || nestingReported;
    deferred->endScratch(keep);
    if (keep) return b;
    int end = blockEnd;
    // Created after endScratch(), so it does not belong to the scratch section. It has the span
    // and flags of the real block but no statements, and stands in the member until the body is
    // wanted.
    TreeNode* placeholder = actions->newBlockSpan(p, end, actions->newList(), flags);
    deferred->add(placeholder, start, startNesting);
    return placeholder;
}

TreeNode* SourceParser::parseBodyAgain(int startNesting, int flags) {
    // Recreates what memberBody() saw on its first pass: the same nesting, inside a member, at
    // member depth 1. Nothing here moves the scanner, so the caller must already have set it back
    // to the "{" of the body. Calling block() directly also prevents the body from being deferred
    // a second time.
    nesting = startNesting;
    nestingReported = false;
    inMember = 1;
    members_ = 1;
    return block(flags);
}

// The bodies of try, catch and finally. No warning where an error was just reported.
TreeNode* SourceParser::requiredBlock() {
    if (token() == kLBrace) return block(0);
    // A missing brace is tolerated with a warning and one statement is taken as the body, so "try
    // f(); finally g();" still produces a tree.
    if (pos() != scanner->errorPos) Diagnostics::warning(pos(), MessageCatalog::m218);
    return singleStatement();
}

// The branch of an if, the body of a loop or of synchronized: one statement as it is; a
// declaration, or the several declarations of one line, in a block of their own so that their
// scope ends with the statement.
TreeNode* SourceParser::embeddedStatement() {
    int p = pos();
    ObjectBuffer* list = actions->newList();
    blockStatement(list);
    TreeNode* only = actions->singleElement(list);
    // A lone ";" adds nothing to the list, so there is no single element and the result is an
    // empty block. "int a, b;" adds two trees and gets a block for that reason; "int a;" adds one,
    // and its tag sends it there.
    if (only != nullptr && !isDeclarationTag(only->tag)) {
        void* slot;
        list->release(&slot);
        return only;
    }
    return actions->newBlock(p, list);
}

// The statement of a labelled statement and the body of try, catch or finally without braces:
// exactly one tree is answered as it is, except a class declaration, which gets a block of its
// own as in an embedded statement, so that the class's scope ends with the statement and every
// statement position treats a local class alike.
TreeNode* SourceParser::singleStatement() {
    int p = pos();
    ObjectBuffer* list = actions->newList();
    blockStatement(list);
    TreeNode* only = actions->singleElement(list);
    if (only != nullptr && only->tag != TreeTags::kClassDecl) {
        void* slot;
        list->release(&slot);
        return only;
    }
    return actions->newBlock(p, list);
}

void SourceParser::blockStatements(ObjectBuffer* list) {
    for (;;) {
        switch (token()) {
            // These tokens belong to the construct around the list. They are left unread so that
            // block() or switchCases() can judge them.
            case kRBrace:
            case kCase:
            case kDefault:
            case kEndOfInput:
                return;
            default:
                blockStatement(list);
        }
    }
}

TreeNode* SourceParser::parenthesised() {
    expect(kLParen);
    TreeNode* t = parseExpression();
    expect(kRParen);
    return t;
}

void SourceParser::blockStatement(ObjectBuffer* list) {
    // Statements recurse through their bodies, as in "if (a) if (b) ...", and each level is
    // entered here, which makes this one of the places where nesting is bounded.
    Nest nest(this);
    int p = pos();
    switch (token()) {
        case kSemicolon:
            next();
            return;
        case kLBrace:
            actions->append(list, block(0));
            return;
        case kAbstract:
        case kFinal: {
            bool isAbstract = token() == kAbstract;
            int mods = parseModifiers();
            if (token() == kClass || token() == kInterface) {
                actions->append(list, classDeclaration(mods));
            } else if (isAbstract) {
                // The modifiers are already consumed, so returning without a skip still makes
                // progress. What follows is parsed as a statement of its own.
                Diagnostics::error(pos(), MessageCatalog::m200, u"'class'");
            } else {
                TreeNode* type = term(kType);
                variableDeclarators(list, mods, type, false);
                expect(kSemicolon);
            }
            return;
        }
        case kClass:
        case kInterface:
            actions->append(list, classDeclaration(0));
            return;
        case kBreak:
        case kContinue: {
            bool isBreak = token() == kBreak;
            next();
            Name* label = token() == kIdentifier ? ident() : nullptr;
            // The tree is added before the ";" is checked, here and in the statements below, so a
            // missing semicolon costs a message but not the statement.
            actions->append(list,
                            isBreak ? actions->newBreak(p, label) : actions->newContinue(p, label));
            expect(kSemicolon);
            return;
        }
        case kDo: {
            next();
            TreeNode* body = embeddedStatement();
            expect(kWhile);
            TreeNode* cond = parenthesised();
            actions->append(list, actions->newDoWhile(p, body, cond));
            expect(kSemicolon);
            return;
        }
        case kFor: {
            next();
            expect(kLParen);
            ObjectBuffer* init = forInit();
            expect(kSemicolon);
            // In "for (;;)" the condition is null and both lists are empty. Null is how the tree
            // says that the loop has no condition.
            TreeNode* cond = token() == kSemicolon ? nullptr : parseExpression();
            expect(kSemicolon);
            ObjectBuffer* step = forUpdate();
            expect(kRParen);
            TreeNode* body = embeddedStatement();
            actions->append(list, actions->newFor(p, init, cond, step, body));
            return;
        }
        case kIf: {
            next();
            TreeNode* cond = parenthesised();
            TreeNode* thenPart = embeddedStatement();
            TreeNode* elsePart = nullptr;
            // In "if (a) if (b) x(); else y();" the inner call reaches this test first and takes
            // the "else", which ties it to the nearest "if".
            if (token() == kElse) {
                next();
                elsePart = embeddedStatement();
            }
            actions->append(list, actions->newIf(p, TreeTags::kIf, cond, thenPart, elsePart));
            return;
        }
        case kReturn: {
            next();
            TreeNode* expr = token() == kSemicolon ? nullptr : parseExpression();
            actions->append(list, actions->newReturn(p, expr));
            expect(kSemicolon);
            return;
        }
        case kSwitch: {
            next();
            TreeNode* selector = parenthesised();
            expect(kLBrace);
            // switchCases() stops at the first token that does not begin a group. A statement
            // placed before the first "case" is therefore reported by the expect() for "}" below.
            ObjectBuffer* cases = switchCases();
            actions->append(list, actions->newSwitch(p, selector, cases));
            expect(kRBrace);
            return;
        }
        case kSynchronized: {
            next();
            TreeNode* lock = parenthesised();
            TreeNode* body = embeddedStatement();
            actions->append(list, actions->newSynchronized(p, lock, body));
            return;
        }
        case kThrow: {
            next();
            TreeNode* expr = parseExpression();
            actions->append(list, actions->newThrow(p, expr));
            expect(kSemicolon);
            return;
        }
        case kTry: {
            next();
            TreeNode* body = requiredBlock();
            ObjectBuffer* catchers = actions->newList();
            bool anyCatch = false;
            while (token() == kCatch) {
                actions->append(catchers, catchClause());
                anyCatch = true;
            }
            TreeNode* finalizer = nullptr;
            if (token() == kFinally) {
                next();
                finalizer = requiredBlock();
            }
            // Reported at the "try" itself and without skipping, since the tokens read so far are
            // well formed. The tree is still built.
            if (!anyCatch && finalizer == nullptr) Diagnostics::error(p, MessageCatalog::m209);
            actions->append(list, actions->newTry(p, body, catchers, finalizer));
            return;
        }
        case kWhile: {
            next();
            TreeNode* cond = parenthesised();
            TreeNode* body = embeddedStatement();
            actions->append(list, actions->newWhile(p, cond, body));
            return;
        }
        case kCatch:
            // An "else", "catch" or "finally" that has an owner is consumed by the "if" or "try"
            // code, so one that arrives here stands alone. The skip moves past the keyword, which
            // keeps blockStatements() from looping on it.
            syntaxError(p, MessageCatalog::m212);
            return;
        case kElse:
            syntaxError(p, MessageCatalog::m210);
            return;
        case kFinally:
            syntaxError(p, MessageCatalog::m211);
            return;
        default:
            expressionStatement(list);
    }
}

// An expression statement, a labelled statement, or local variable declarators.
void SourceParser::expressionStatement(ObjectBuffer* list) {
    int p = pos();
    // "Foo x;" and "foo(1);" cannot be told apart by their first token, so one term is read in
    // both modes and the next token decides: ":" after a simple name makes a label, an identifier
    // after a possible type makes a declaration. No token is read twice.
    TreeNode* expr = term(kType | kExpr);
    if (actions->lastTag == TreeTags::kIdent && actions->mayBeExpr && token() == kColon) {
        Name* label = expr->denotedName();
        next();
        TreeNode* body = singleStatement();
        actions->append(list, actions->newLabelled(p, label, body));
        return;
    }
    if (token() == kIdentifier && actions->mayBeType) {
        variableDeclarators(list, 0, expr, false);
        expect(kSemicolon);
        return;
    }
    statementExpression(list, expr, p);
    expect(kSemicolon);
}

// The last node must be able to stand as an expression (or be erroneous); answers whether it
// reported.
bool SourceParser::expressionTest() {
    // Reads the facts about the last node built, so it must run right after the expression was
    // parsed, before another node is made. An erroneous tree counts as reported.
    if (actions->mayBeExpr || actions->lastTag == TreeTags::kError) return false;
    Diagnostics::error(actions->lastPos,
                       actions->mayBeType ? MessageCatalog::m205 : MessageCatalog::m206);
    return true;
}

// An expression used as a statement: it must be an assignment, increment, decrement, call or
// instance creation.
void SourceParser::statementExpression(ObjectBuffer* list, TreeNode* expr, int position) {
    // At most one message per expression: "int;" fails the first test, while "a + b;" passes it
    // and fails the second. The tree is added in either case.
    if (!expressionTest() && !isStatementTag(actions->lastTag))
        Diagnostics::error(actions->lastPos, MessageCatalog::m207);
    actions->append(list, actions->newExprStatement(position, expr));
}

ObjectBuffer* SourceParser::forInit() {
    ObjectBuffer* init = actions->newList();
    if (token() == kSemicolon) return init;
    // After "final" a declaration is the only choice, so the type is read in type mode and need
    // not be told apart from an expression.
    if (token() == kFinal) {
        next();
        TreeNode* type = term(kType);
        variableDeclarators(init, SymbolFlags::kFinal, type, false);
        return init;
    }
    int p = pos();
    TreeNode* expr = term(kType | kExpr);
    if (token() == kIdentifier && actions->mayBeType) {
        variableDeclarators(init, 0, expr, false);
        return init;
    }
    statementExpression(init, expr, p);
    while (token() == kComma) {
        next();
        p = pos();
        // The position has to be taken before the call, because the argument parses the expression
        // and moves the scanner. The facts about that expression are still current when
        // statementExpression() starts.
        statementExpression(init, parseExpression(), p);
    }
    return init;
}

ObjectBuffer* SourceParser::forUpdate() {
    ObjectBuffer* step = actions->newList();
    if (token() == kRParen) return step;
    for (;;) {
        int p = pos();
        statementExpression(step, parseExpression(), p);
        if (token() != kComma) return step;
        next();
    }
}

ObjectBuffer* SourceParser::switchCases() {
    ObjectBuffer* cases = actions->newList();
    while (token() == kCase || token() == kDefault) {
        int p = pos();
        bool isDefault = token() == kDefault;
        next();
        // A null label marks "default". In "case 1: case 2: f();" the first group ends at the
        // second "case" with an empty list, and the second one holds the call, so falling through
        // shows in the order of the groups.
        TreeNode* label = isDefault ? nullptr : parseExpression();
        expect(kColon);
        ObjectBuffer* stats = actions->newList();
        blockStatements(stats);
        actions->append(cases, actions->newCase(p, label, stats));
    }
    return cases;
}

// catch ( [final] type name {[]} ) block, built as a nameless method with one parameter.
TreeNode* SourceParser::catchClause() {
    int p = pos();
    next();
    expect(kLParen);
    int mods = 0;
    if (token() == kFinal) {
        mods = SymbolFlags::kFinal;
        next();
    }
    TreeNode* type = term(kType);
    int namePos = pos();
    Name* name = ident();
    // The parameter is an ordinary variable declaration; "catch (E e[])" gives it an array type as
    // in a method's parameter list.
    TreeNode* param = actions->newVarDecl(namePos, name, mods, withArrayLevels(type), nullptr);
    expect(kRParen);
    TreeNode* body = requiredBlock();
    ObjectBuffer* params = actions->newList();
    actions->append(params, param);
    return actions->newMethodDecl(p, TreeTags::kCatch, nullptr, 0, nullptr, params,
                                  actions->newList(), body);
}

// ---------------------------------------------------------------------------------------------
// Expressions

TreeNode* SourceParser::parseExpression() {
    return term(kExpr);
}

TreeNode* SourceParser::parseWholeExpression() {
    TreeNode* t = parseExpression();
    // One ";" after the expression is allowed. Anything left after that is reported, so trailing
    // text cannot be dropped silently.
    if (token() == kSemicolon) next();
    if (token() != kEndOfInput) syntaxError(pos(), MessageCatalog::m206);
    return t;
}

// Assignment (right-associative) over a conditional.
TreeNode* SourceParser::term(int mode) {
    Nest nest(this);
    TreeNode* t = conditional(mode);
    // The flags must be tested before the right side is parsed, since that replaces them. The
    // recursion makes "a = b = c" into a = (b = c). In type mode the "=" is left for the
    // declarator that follows.
    if ((mode & kExpr) && actions->mayBeExpr && isAssignment(token())) {
        int p = pos();
        int op = token();
        next();
        TreeNode* value = term(kExpr);
        return makeAssignment(p, op, t, value);
    }
    return t;
}

// c ? a : b; the middle operand is a whole expression (assignments included), the last a
// conditional.
TreeNode* SourceParser::conditional(int mode) {
    TreeNode* t = binary(mode);
    if ((mode & kExpr) && actions->mayBeExpr && token() == kQuestion) {
        int p = pos();
        next();
        TreeNode* thenPart = term(kExpr);
        expect(kColon);
        // Recursing here and not into term() makes "a ? b : c ? d : e" group as a ? b : (c ? d :
        // e), and an "=" behind the last operand is not taken into it.
        TreeNode* elsePart = conditional(kExpr);
        return actions->newIf(p, TreeTags::kConditional, t, thenPart, elsePart);
    }
    return t;
}

// Binary operators by precedence: operands and pending operators on the class-wide stacks, above
// the height this call found. Equal precedence associates to the left.
TreeNode* SourceParser::binary(int mode) {
    TreeNode* t = unary(mode);
    // Most operands have no binary operator after them and leave here without touching the stacks.
    // A type, or a name read in pure type mode, is returned even if an operator follows.
    if (precedence[token()] < 0 || !(mode & kExpr) || !actions->mayBeExpr) return t;
    ensureStackRoom();
    // Operands in parentheses or argument lists call binary() again while operators are pending
    // here. Each call reduces only down to its own base and so leaves the entries of the outer one
    // alone.
    size_t base = operatorTop;
    operandStack[operandTop++] = t;
    for (int chain = 1; precedence[token()] >= 0; ++chain) {
        // A chain of n operators makes a tree n deep.
        int op = token();
        int p = pos();
        if (nesting + chain > kMaxNesting) {
            // At the end of input now: the pending operators are applied below.
            tooDeep();
        } else if (op == kInstanceof) {
            // Combines with the operand on top once tighter operators are applied to it.
            next();
            // The right side is a type, so it is not pushed as an operand. In "x == o instanceof
            // T" the pending "==" (5) was not applied yet, the operand on top is o, and the result
            // is x == (o instanceof T).
            TreeNode* type = term(kType);
            operandStack[operandTop - 1] =
                actions->newTypeTest(p, TreeTags::kInstanceOf, operandStack[operandTop - 1], type);
        } else {
            operatorStack[operatorTop] = op;
            operatorPositions[operatorTop] = p;
            ++operatorTop;
            // 2147483648 is allowed only after a unary minus.
            if (op == kMinus) scanner->afterUnaryMinus = false;
            next();
            operandStack[operandTop++] = unary(kExpr);
        }
        // Applies the pending operators that bind at least as tightly as the next one. In "a - b *
        // c + d", seeing "+" (8) applies "*" (9), then "-" (8), leaving (a - b * c) as the left
        // side. A token that is no operator has -1, which drains everything down to base.
        int current = precedence[token()];
        while (operatorTop > base && precedence[operatorStack[operatorTop - 1]] >= current) {
            --operatorTop;
            TreeNode* rhs = operandStack[--operandTop];
            TreeNode* lhs = operandStack[operandTop - 1];
            operandStack[operandTop - 1] =
                makeBinop(operatorPositions[operatorTop], operatorStack[operatorTop], lhs, rhs);
        }
    }
    // The loop has emptied the operators above base, so exactly one operand of this call remains;
    // popping it restores both stacks to the height found at entry.
    return operandStack[--operandTop];
}

TreeNode* SourceParser::unary(int mode) {
    Nest nest(this);
    if (mode & kExpr) {
        switch (token()) {
            case kPlus:
            case kMinus:
            case kBang:
            case kTilde:
            case kPlusPlus:
            case kMinusMinus: {
                int p = pos();
                int op = token();
                // Must be set before next(), because that call scans the literal and needs to know
                // whether 2147483648 may stand there.
                if (op == kMinus) scanner->afterUnaryMinus = true;
                next();
                // The operand is another unary expression, which includes its postfix operators:
                // "-a[0]" negates the element, and "- -x" nests two nodes.
                TreeNode* operand = unary(kExpr);
                return makePreop(p, op, operand);
            }
            default:
                break;
        }
    }
    // Kept for postfix(), which reports an array type in a place for expressions at the start of
    // the operand and not at its brackets.
    int start = pos();
    return postfix(primary(mode), mode, start);
}

TreeNode* SourceParser::primary(int mode) {
    int p = pos();
    switch (token()) {
        case kLParen:
            if (mode & kExpr) return parenthesisedOrCast(mode);
            break;
        case kIdentifier:
        case kBoolean:
        case kByte:
        case kChar:
        case kDouble:
        case kFloat:
        case kInt:
        case kLong:
        case kShort:
        case kVoid:
            return nameOrType(mode);
        case kTrue:
        case kFalse:
        case kNull:
            if (mode & kExpr) {
                // The three words become plain identifier nodes with the keyword's name; this
                // parser makes no constant for them. The name has to be read before next().
                Name* word = scanner->name;
                next();
                return actions->newIdent(p, word);
            }
            break;
        case kThis:
        case kSuper:
            if (mode & kExpr) {
                int tag = token() == kThis ? TreeTags::kThis : TreeTags::kSuper;
                next();
                return actions->newThisOrSuper(p, tag, nullptr);
            }
            break;
        case kNew:
            if (mode & kExpr) return creation(nullptr);
            break;
        case kCharLiteral:
        case kStringLiteral:
        case kIntLiteral:
        case kLongLiteral:
        case kFloatLiteral:
        case kDoubleLiteral:
            if (mode & kExpr) return literal();
            break;
        default:
            break;
    }
    // Also reached by the cases above when the mode does not allow them, for example a literal
    // where a type is needed.
    syntaxError(p, (mode & kExpr) ? MessageCatalog::m204 : MessageCatalog::m203);
    return erroneous(p);
}

TreeNode* SourceParser::literal() {
    int p = pos();
    TreeNode* t = nullptr;
    switch (token()) {
        case kCharLiteral:
            t = actions->newLiteral(
                p, TreeTags::kCharLiteral,
                actions->intConstant(TypeTags::kChar, static_cast<int32_t>(scanner->longValue)));
            break;
        case kStringLiteral:
            t = actions->newLiteral(
                p, TreeTags::kStringLiteral,
                actions->stringConstant(TypeTags::kClass, scanner->stringValue));
            break;
        case kIntLiteral:
            // The scanner delivers the value in a wider type. 2147483648, accepted after a minus,
            // wraps to -2147483648 when narrowed to 32 bits, and negating that gives the same
            // value, as intended for the smallest int.
            t = actions->newLiteral(
                p, TreeTags::kIntLiteral,
                actions->intConstant(TypeTags::kInt, static_cast<int32_t>(scanner->longValue)));
            break;
        case kLongLiteral:
            t = actions->newLiteral(p, TreeTags::kLongLiteral,
                                    actions->longConstant(TypeTags::kLong, scanner->longValue));
            break;
        case kFloatLiteral:
            t = actions->newLiteral(
                p, TreeTags::kFloatLiteral,
                actions->floatConstant(TypeTags::kFloat, static_cast<float>(scanner->doubleValue)));
            break;
        default:
            t = actions->newLiteral(
                p, TreeTags::kDoubleLiteral,
                actions->doubleConstant(TypeTags::kDouble, scanner->doubleValue));
            break;
    }
    // Comes after the constant is built, since the next token overwrites the scanner's value
    // fields.
    next();
    return t;
}

TreeNode* SourceParser::postfix(TreeNode* t, int mode, int start) {
    for (int chain = 1;; ++chain) {
        // Each selection, call, index or postfix operator nests the tree one level deeper.
        if (nesting + chain > kMaxNesting) tooDeep();
        // After tooDeep() the token is the end of input, so the switch falls to its default and
        // returns the tree built so far.
        int p = pos();
        switch (token()) {
            case kPlusPlus:
            case kMinusMinus: {
                // In type mode, or after something that cannot be an expression, the operator is
                // left unread for the caller to judge.
                if (!(mode & kExpr) || !actions->mayBeExpr) return t;
                int op = token();
                next();
                t = makePostop(p, op, t);
                break;
            }
            case kLBracket:
                next();
                // An empty pair after a possible type makes an array type, as in "Foo[] x";
                // otherwise the brackets hold an index. Only the token after "[" tells the two
                // apart.
                if (token() == kRBracket && actions->mayBeType) {
                    next();
                    t = withArrayLevels(actions->newArrayType(actions->lastPos, t));
                    if ((mode & kExpr) && token() == kDot) {
                        int dotPos = pos();
                        next();
                        if (token() != kClass) {
                            expect(kClass);
                            return erroneous(dotPos);
                        }
                        next();
                        t = actions->newSelect(dotPos, t, classKeyword);
                        // "int[].class" is a value and no longer a type. The facts are set by
                        // hand, and after newSelect(), so that the loop accepts ".getName()"
                        // behind it.
                        actions->mayBeExpr = 1;
                        actions->mayBeType = 0;
                    } else if (!(mode & kType)) {
                        syntaxError(start, MessageCatalog::m204);
                        return erroneous(start);
                    }
                } else if (mode & kExpr) {
                    TreeNode* index = parseExpression();
                    t = actions->newIndex(p, t, index);
                    expect(kRBracket);
                } else {
                    expect(kRBracket);
                    return t;
                }
                break;
            case kDot:
                // nameOrType() has already taken the dots of plain qualified names. The ones seen
                // here follow a call, an index, a literal, parentheses or the like, as in "f().x"
                // or "f().new Inner()".
                if (!(mode & kExpr) || !actions->mayBeExpr) return t;
                next();
                if (token() == kNew) {
                    t = creation(t);
                } else if (token() == kSuper) {
                    int superPos = pos();
                    next();
                    t = actions->newThisOrSuper(superPos, TreeTags::kSuper, t);
                    if (token() != kLParen) Diagnostics::error(superPos, MessageCatalog::m221);
                } else {
                    t = actions->newSelect(p, t, ident());
                }
                break;
            case kLParen: {
                if (!(mode & kExpr) || !actions->mayBeExpr) return t;
                ObjectBuffer* args = arguments();
                t = actions->newCall(p, t, args);
                break;
            }
            default:
                return t;
        }
    }
}

// "(" expression ")" or a cast: the token after ")" decides.
TreeNode* SourceParser::parenthesisedOrCast(int mode) {
    int p = pos();
    next();
    // Adds type mode because "(Foo)" may turn out to be a cast. The facts about the inner term
    // survive expect(), which reads tokens but builds no node.
    TreeNode* inner = term(mode | kType);
    expect(kRParen);
    if (actions->mayBeType && (mode & kExpr)) {
        bool cast = false;
        switch (token()) {
            case kIdentifier:
            case kCharLiteral:
            case kStringLiteral:
            case kIntLiteral:
            case kLongLiteral:
            case kFloatLiteral:
            case kDoubleLiteral:
            case kLParen:
            case kBang:
            case kTilde:
            case kNew:
            case kSuper:
            case kThis:
            case kNull:
            case kTrue:
            case kFalse:
                // None of these tokens can continue an expression after ")", so "(a) b" and "(a)
                // (b)" have to be casts. A "(a + b)" is not affected, as it cannot be a type.
                cast = true;
                break;
            case kPlus:
            case kMinus:
            case kPlusPlus:
            case kMinusMinus:
                // (a) + b adds; (int) +b casts.
                cast = !actions->mayBeExpr;
                break;
            default:
                break;
        }
        if (cast) {
            // A cast binds like a unary operator: "(int) a + b" casts a alone and adds b.
            TreeNode* operand = unary(kExpr);
            return actions->newTypeTest(p, TreeTags::kCast, operand, inner);
        }
    }
    // Parentheses leave no node of their own; the grouping is kept by the shape of the tree.
    return inner;
}

// A basic type or identifier with its qualifiers: a.b, T.class, Outer.this, outer.super,
// outer.new.
TreeNode* SourceParser::nameOrType(int mode) {
    int p = pos();
    TreeNode* t;
    // primary() comes here with a basic type or an identifier. creation() calls straight after
    // "new", where any token may stand, and the branches below then put an error name in its
    // place.
    if (isBasicType(token())) {
        t = actions->newTypeIdent(p, scanner->name);
        next();
    } else if (token() == kIdentifier) {
        t = actions->newIdent(p, scanner->name);
        next();
    } else if (mode == kExpr) {
        syntaxError(p, MessageCatalog::m204);
        t = actions->newIdent(p, CompilerUtil::errorName);
    } else if (mode == kType) {
        syntaxError(p, MessageCatalog::m203);
        t = actions->newTypeIdent(p, CompilerUtil::errorName);
    } else {
        t = actions->newIdent(p, ident());
    }
    while (token() == kDot) {
        int dotPos = pos();
        next();
        if (mode & kExpr) {
            if (token() == kClass) {
                next();
                // The result is an expression and not a type, so the flags are overridden after
                // newSelect(). Returning at once leaves further selections to postfix().
                t = actions->newSelect(dotPos, t, classKeyword);
                actions->mayBeExpr = 1;
                actions->mayBeType = 0;
                return t;
            }
            if (token() == kThis || token() == kSuper) {
                int keywordPos = pos();
                bool isSuper = token() == kSuper;
                next();
                t = actions->newThisOrSuper(keywordPos,
                                            isSuper ? TreeTags::kSuper : TreeTags::kThis, t);
                if (isSuper && token() != kLParen)
                    Diagnostics::error(keywordPos, MessageCatalog::m221);
                // Goes on with the dots, so "Outer.this.x" is read in this loop. "super" after a
                // qualifier is accepted only in front of an argument list.
                continue;
            }
            if (token() == kNew) {
                t = creation(t);
                continue;
            }
        }
        // A basic type has no members: "int.x" is reported at the dot. "int.class" was handled
        // above.
        if (!actions->mayBeExpr) {
            syntaxError(dotPos, MessageCatalog::m220);
            return erroneous(dotPos);
        }
        t = actions->newSelect(dotPos, t, ident());
    }
    // An array type may still follow (int[].class); the brackets decide then.
    if (token() != kLBracket) {
        if (!actions->mayBeExpr && !(mode & kType)) {
            syntaxError(p, MessageCatalog::m203);
            t = actions->newIdent(p, CompilerUtil::errorName);
        } else if (!actions->mayBeType && !(mode & kExpr)) {
            syntaxError(p, MessageCatalog::m204);
            t = actions->newTypeIdent(p, CompilerUtil::errorName);
        }
    }
    return t;
}

// After "new": an array creation, an array with an initializer, or an instance creation
// (with an anonymous class body). With an outer instance (outer.new) the class is a simple name.
TreeNode* SourceParser::creation(TreeNode* outer) {
    int p = pos();
    next();
    if (outer != nullptr) {
        int namePos = pos();
        // The class is looked up inside the outer instance, so one identifier is read and a
        // qualified name is not accepted.
        TreeNode* clazz = actions->newIdent(namePos, ident());
        int argsPos = pos();
        ObjectBuffer* args = arguments();
        TreeNode* body = token() == kLBrace ? anonymousClass() : nullptr;
        return actions->newInstance(argsPos, outer, clazz, args, body);
    }
    // Reads the name without brackets, because nameOrType() stops at "["; whether they hold a
    // dimension or stay empty is decided here.
    TreeNode* type = nameOrType(kType);
    if (token() == kLBracket) {
        next();
        if (token() == kRBracket) {
            next();
            // With empty first brackets the size must come from an initializer: "new int[][]
            // {...}" builds the type int[][] and requires "{" next.
            TreeNode* arrayType = withArrayLevels(actions->newArrayType(type->position, type));
            if (token() == kLBrace) return arrayInitializer(arrayType, p);
            syntaxError(pos(), MessageCatalog::m200, u"'{'");
            return erroneous(p);
        }
        ObjectBuffer* dims = actions->newList();
        TreeNode* elemType = type;
        for (;;) {
            actions->append(dims, parseExpression());
            expect(kRBracket);
            if (token() != kLBracket) break;
            next();
            if (token() == kRBracket) {
                // Trailing "[]" pairs make the element type an array type.
                next();
                // For "new int[3][4][]" the list holds 3 and 4 and the element type becomes int[].
                // No dimension can follow an empty pair, hence the break.
                elemType = withArrayLevels(actions->newArrayType(elemType->position, elemType));
                break;
            }
        }
        return actions->newArray(p, elemType, dims);
    }
    if (token() == kLParen) {
        // An instance creation takes its position from the "(", whereas array creations are placed
        // at "new".
        int argsPos = pos();
        ObjectBuffer* args = arguments();
        TreeNode* body = token() == kLBrace ? anonymousClass() : nullptr;
        return actions->newInstance(argsPos, nullptr, type, args, body);
    }
    syntaxError(pos(), MessageCatalog::m201);
    return erroneous(p);
}

// The body of an anonymous class: a class with no name, no supertypes of its own yet.
TreeNode* SourceParser::anonymousClass() {
    int p = pos();
    // Passing no name means that a member followed by "(" can never match as a constructor. The
    // local flag is set whatever inMember says.
    TreeNode* body = classBody(nullptr, false);
    return actions->newClassDecl(p, nullptr, kLocalClassFlag, nullptr, actions->newList(), body);
}

ObjectBuffer* SourceParser::arguments() {
    ObjectBuffer* args = actions->newList();
    expect(kLParen);
    // The test for ")" keeps "f()" from being reported as a missing expression. Each argument is a
    // whole expression, so "f(a = 1, b)" has two.
    if (token() != kRParen) {
        actions->append(args, parseExpression());
        while (token() == kComma) {
            next();
            actions->append(args, parseExpression());
        }
    }
    expect(kRParen);
    return args;
}

// ---------------------------------------------------------------------------------------------
// Operator nodes

TreeNode* SourceParser::makeBinop(int position, int op, TreeNode* lhs, TreeNode* rhs) {
    int tag;
    // Needs a case for each operator that binary() pushes: one with a precedence but no case ends
    // in the CompilerFault below. "instanceof" has a precedence too but is built in binary() and
    // does not come here.
    switch (op) {
        case kBarBar:
            tag = TreeTags::kOr;
            break;
        case kAmpAmp:
            tag = TreeTags::kAnd;
            break;
        case kEqEq:
            tag = TreeTags::kEq;
            break;
        case kBangEq:
            tag = TreeTags::kNe;
            break;
        case kLt:
            tag = TreeTags::kLt;
            break;
        case kGt:
            tag = TreeTags::kGt;
            break;
        case kLtEq:
            tag = TreeTags::kLe;
            break;
        case kGtEq:
            tag = TreeTags::kGe;
            break;
        case kBar:
            tag = TreeTags::kBitOr;
            break;
        case kCaret:
            tag = TreeTags::kBitXor;
            break;
        case kAmp:
            tag = TreeTags::kBitAnd;
            break;
        case kLtLt:
            tag = TreeTags::kShl;
            break;
        case kGtGt:
            tag = TreeTags::kShr;
            break;
        case kGtGtGt:
            tag = TreeTags::kUshr;
            break;
        case kPlus:
            tag = TreeTags::kPlus;
            break;
        case kMinus:
            tag = TreeTags::kMinus;
            break;
        case kStar:
            tag = TreeTags::kMul;
            break;
        case kSlash:
            tag = TreeTags::kDiv;
            break;
        case kPercent:
            tag = TreeTags::kMod;
            break;
        default:
            throw CompilerFault("makeBinop");
    }
    return actions->newBinary(position, tag, lhs, rhs);
}

TreeNode* SourceParser::makeAssignment(int position, int op, TreeNode* lhs, TreeNode* rhs) {
    // A compound tag is the binary operator's tag plus this offset, so "a += b" gets kPlus + k.
    // The assignment tags in TreeTags must keep the order of the binary ones, and isStatementTag()
    // expects them all within one range.
    constexpr int k = TreeTags::kAssignOpOffset;
    int tag;
    switch (op) {
        case kEq:
            tag = TreeTags::kAssign;
            break;
        case kPlusEq:
            tag = TreeTags::kPlus + k;
            break;
        case kMinusEq:
            tag = TreeTags::kMinus + k;
            break;
        case kStarEq:
            tag = TreeTags::kMul + k;
            break;
        case kSlashEq:
            tag = TreeTags::kDiv + k;
            break;
        case kAmpEq:
            tag = TreeTags::kBitAnd + k;
            break;
        case kBarEq:
            tag = TreeTags::kBitOr + k;
            break;
        case kCaretEq:
            tag = TreeTags::kBitXor + k;
            break;
        case kPercentEq:
            tag = TreeTags::kMod + k;
            break;
        case kLtLtEq:
            tag = TreeTags::kShl + k;
            break;
        case kGtGtEq:
            tag = TreeTags::kShr + k;
            break;
        case kGtGtGtEq:
            tag = TreeTags::kUshr + k;
            break;
        default:
            throw CompilerFault("makeAssignment");
    }
    return actions->newAssign(position, tag, lhs, rhs);
}

TreeNode* SourceParser::makePreop(int position, int op, TreeNode* operand) {
    int tag;
    // The cases must match the prefix operators listed in unary(). "+" and "-" get tags different
    // from the binary ones, so later code can tell -a from a - b by the tag.
    switch (op) {
        case kPlus:
            tag = TreeTags::kPos;
            break;
        case kMinus:
            tag = TreeTags::kNeg;
            break;
        case kBang:
            tag = TreeTags::kNot;
            break;
        case kTilde:
            tag = TreeTags::kCompl;
            break;
        case kPlusPlus:
            tag = TreeTags::kPreInc;
            break;
        case kMinusMinus:
            tag = TreeTags::kPreDec;
            break;
        default:
            throw CompilerFault("makePreop");
    }
    return actions->newUnary(position, tag, operand);
}

TreeNode* SourceParser::makePostop(int position, int op, TreeNode* operand) {
    int tag;
    // Separate tags from the prefix forms, because the value of "a++" is the one before the
    // change.
    switch (op) {
        case kPlusPlus:
            tag = TreeTags::kPostInc;
            break;
        case kMinusMinus:
            tag = TreeTags::kPostDec;
            break;
        default:
            throw CompilerFault("makePostop");
    }
    return actions->newUnary(position, tag, operand);
}

}  // namespace kavo
