// SourceParser: recursive-descent parser of Java 1.1 sources that reports each construct to a
// ParserActions object.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "RunArena.h"

namespace kavo {

class CompilerMessage;
class DeferredBodies;
class MessageArg;
class Name;
class ObjectBuffer;
class ParserActions;
class SourceScanner;
class TreeNode;

class SourceParser {
  public:
    SourceScanner* scanner;
    ParserActions* actions;
    // Set while a method, field or initializer of a class body is parsed; a class declared
    // while it is set is a local class.
    uint8_t inMember = 0;
    // When set, the bodies of the methods, constructors and initializers of top-level and
    // member classes are read as usual (every report as usual) but their trees are given back
    // at once: each such body that reports nothing is recorded there and stands in the tree as
    // an empty block with its position, end and flags.
    DeferredBodies* deferred = nullptr;

    // The operator and operand stacks are class-wide: one parse at a time.
    SourceParser(SourceScanner* scanner, ParserActions* actions);
    virtual ~SourceParser() = default;

    // One expression; also every nested expression.
    virtual TreeNode* parseExpression();
    // An expression that must be the whole text (a debugger expression, which the driver ends
    // with ";"): a token after it other than that final ";" is reported as 206.
    TreeNode* parseWholeExpression();
    // A body recorded by `deferred`, read again from the scanner state at its opening brace
    // with the parser's nesting there: the block the first reading made.
    TreeNode* parseBodyAgain(int nesting, int flags);
    // The whole file: package clause, imports and type declarations in source order.
    virtual ObjectBuffer* parseCompilationUnit();

    // Interns the parser's names and builds the precedence table. Safe to call again.
    static void init();

  private:
    // Parse modes: what the construct at hand may be.
    static constexpr int kType = 1;
    static constexpr int kExpr = 2;

    int token() const;
    int pos() const;
    void next();

    // The nesting of the tree being built (recursion into expressions, statements, blocks,
    // initializers and class bodies, plus the length of the operator or postfix chain at hand) is
    // bounded, so that no later phase runs out of machine stack on it.
    static constexpr int kMaxNesting = 100000;
    int nesting = 0;
    bool nestingReported = false;
    struct Nest {
        SourceParser* parser;
        explicit Nest(SourceParser* p) : parser(p) {
            if (++parser->nesting > kMaxNesting) parser->tooDeep();
        }
        ~Nest() { --parser->nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
    };
    void tooDeep();

    // Error reporting and recovery.
    void syntaxError(int position, const CompilerMessage* message);
    void syntaxError(int position, const CompilerMessage* message, const MessageArg& arg);
    void skip();
    void skipToTypeDeclaration();
    void expect(int token);
    Name* ident();
    TreeNode* erroneous(int position);

    // Declarations.
    void typeDeclaration(ObjectBuffer* defs);
    TreeNode* qualifiedName();
    int parseModifiers();
    TreeNode* classDeclaration(int mods);
    TreeNode* classBody(Name* className, bool isInterface);
    void classBodyMember(ObjectBuffer* members, Name* className, bool isInterface);
    void methodRest(ObjectBuffer* members, int position, int mods, TreeNode* resultType,
                    Name* name);
    // The block of a method or initializer; deferred when the parser defers bodies and no
    // other member encloses this one (a method of a local or anonymous class, or of a member
    // class of one, goes with the body or initializer around it).
    TreeNode* memberBody(int flags);
    // The members being read (method, field, initializer), the innermost included.
    int members_ = 0;
    TreeNode* formalParameter();
    TreeNode* withArrayLevels(TreeNode* type);
    void variableDeclarators(ObjectBuffer* list, int mods, TreeNode* type, bool requireInit);
    TreeNode* variableInitializer();
    TreeNode* arrayInitializer(TreeNode* arrayType, int position);
    ObjectBuffer* typeList();

    // Statements.
    TreeNode* block(int flags);
    int blockEnd = 0;  // the end position of the last block made
    TreeNode* requiredBlock();
    TreeNode* embeddedStatement();
    TreeNode* singleStatement();
    void blockStatements(ObjectBuffer* list);
    void blockStatement(ObjectBuffer* list);
    void expressionStatement(ObjectBuffer* list);
    bool expressionTest();
    void statementExpression(ObjectBuffer* list, TreeNode* expr, int position);
    TreeNode* parenthesised();
    ObjectBuffer* forInit();
    ObjectBuffer* forUpdate();
    ObjectBuffer* switchCases();
    TreeNode* catchClause();

    // Expressions.
    TreeNode* term(int mode);
    TreeNode* conditional(int mode);
    TreeNode* binary(int mode);
    TreeNode* unary(int mode);
    TreeNode* primary(int mode);
    TreeNode* postfix(TreeNode* t, int mode, int start);
    TreeNode* parenthesisedOrCast(int mode);
    TreeNode* nameOrType(int mode);
    TreeNode* creation(TreeNode* outer);
    TreeNode* anonymousClass();
    ObjectBuffer* arguments();
    TreeNode* literal();

    TreeNode* makeBinop(int position, int token, TreeNode* lhs, TreeNode* rhs);
    TreeNode* makeAssignment(int position, int token, TreeNode* lhs, TreeNode* rhs);
    TreeNode* makePreop(int position, int token, TreeNode* operand);
    TreeNode* makePostop(int position, int token, TreeNode* operand);
};

}  // namespace kavo
