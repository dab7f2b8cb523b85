// NativeLowering's statements: the dispatcher, blocks, conditionals, loops, labels, jumps,
// returns, throws, try statements and switches.
#include "BE.h"
#include "BackEndKinds.h"
#include "BlockNode.h"
#include "BreakNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "ContinueNode.h"
#include "DoWhileNode.h"
#include "ExprStatementNode.h"
#include "ForNode.h"
#include "IfNode.h"
#include "LabelNode.h"
#include "MethodDeclNode.h"
#include "MethodSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "NodeStack.h"
#include "ReturnNode.h"
#include "SwitchNode.h"
#include "ThrowNode.h"
#include "TryNode.h"
#include "Type.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"
#include "WhileNode.h"

namespace kavo {

using namespace BackEndKinds;

namespace {

// Turns statement trees into linked lists of back end statements. Most routines take the list
// built so far and return it extended, with 0 as the empty list, so the caller must keep the
// returned handle. Nested bodies start from 0 and are hung into the parent node, with orEmpty
// filling a slot that would otherwise be empty. Jumps find their destination by walking the chain
// of LoweringContext objects outwards, so a loop, switch or label sets up its context before its
// body is lowered.
const NativeTransformer::PrimitiveHandles& prim() {
    return NativeTransformer::primitives();
}

// Separates the contexts that break and continue reach through a loop node from the switch
// context, which is left through a label.
bool isLoopKind(int kind) {
    return kind == LoweringContext::kDo || kind == LoweringContext::kWhile ||
           kind == LoweringContext::kFor;
}

}  // namespace

// Appends the code for one statement to list. A null tree leaves the list unchanged, which callers
// use for optional parts such as a missing finalizer.
int32_t NativeLowering::lowerStatement(TreeNode* tree, int32_t list,
                                       const LoweringContext& context) {
    if (tree == nullptr) return list;
    switch (tree->tag) {
        case TreeTags::kVarDecl: return lowerVarDecl(tree, list, context);
        case TreeTags::kDoWhile: return lowerDoWhile(tree, list, context);
        case TreeTags::kWhile: return lowerWhile(tree, list, context);
        case TreeTags::kFor: return lowerFor(tree, list, context);
        case TreeTags::kReturn: return lowerReturn(tree, list, context);
        case TreeTags::kThrow: return lowerThrow(tree, list, context);
        case TreeTags::kLabelled: return lowerLabel(tree, list, context);
        case TreeTags::kClassDecl: return lowerClass(tree, list, context);
        case TreeTags::kBlock: {
            // The block is lowered into a list of its own, in a kBlock context, and appended
            // afterwards.
            int32_t block = lowerStatements(static_cast<BlockNode*>(tree)->stats, 0,
                                            context.withKind(LoweringContext::kBlock));
            return BE::stmtConcat(list, block);
        }
        case TreeTags::kTry:
        case TreeTags::kSynchronized: return lowerTry(tree, list, context);
        case TreeTags::kSwitch: return lowerSwitch(tree, list, context);
        case TreeTags::kBreak: return lowerBreak(tree, list, context);
        case TreeTags::kContinue: return lowerContinue(tree, list, context);
        // Package and import declarations produce no code.
        case TreeTags::kPackage:
        case TreeTags::kImport: return list;
        case TreeTags::kExprStatement:
            return lowerExprStatement(static_cast<ExprStatementNode*>(tree)->expr, list, context);
        case TreeTags::kIf: return lowerIf(tree, list, context);
        case TreeTags::kCompilationUnit: return lowerUnit(tree, list, context);
        case TreeTags::kMethodDecl: return lowerMethod(tree, list, context);
        default: throw CompilerFault("transform " + std::to_string(tree->tag));
    }
}

// Threads the list through the statements in source order; each call may return a new handle.
int32_t NativeLowering::lowerStatements(const std::vector<TreeNode*>& trees, int32_t list,
                                        const LoweringContext& context) {
    for (TreeNode* t : trees) list = lowerStatement(t, list, context);
    return list;
}

int32_t NativeLowering::lowerForList(const std::vector<TreeNode*>& trees, int32_t list,
                                     const LoweringContext& context) {
    // The parser wraps every initialisation and update expression in an expression statement;
    // a bare expression is taken as one too.
    for (TreeNode* t : trees) {
        // lowerStatement raises a CompilerFault for tags it does not list, so a bare expression
        // has to go directly to lowerExprStatement.
        if (t->tag == TreeTags::kVarDecl || t->tag == TreeTags::kExprStatement)
            list = lowerStatement(t, list, context);
        else
            list = lowerExprStatement(t, list, context);
    }
    return list;
}

// A label consists of two parts: this symbol, which jumps name, and an NK_LABEL statement, which
// marks the place. BE::setLabel ties them together, so a jump can be made before its destination
// exists.
int32_t NativeLowering::newLabelSymbol(Name* name) {
    std::string bytes = name->str();
    return BE::genSym(SY_LABEL, 0x20, 0, 0, 0, 0, nullptr, bytes,
                      static_cast<int32_t>(bytes.size()));
}

int32_t NativeLowering::newLabelStatement() {
    return BE::genStmtNode(NK_LABEL, 0, prim().voidType, 0, 0, 0);
}

// Wraps a condition in an NK_NOP statement so that it carries its own source line. A missing
// condition, as in for (;;), becomes the boolean constant 1 and the loop has no exit test.
int32_t NativeLowering::conditionStatement(TreeNode* condition, const LoweringContext& context) {
    if (condition == nullptr) {
        int32_t one = BE::genConstNode(NK_CONST, 4, prim().booleanType, 1);
        return BE::genStmtNode(NK_NOP, 0, prim().booleanType, one, 0, 0);
    }
    int32_t node =
        lowerExpression(condition, CompilerContext::instance().booleanType, context);
    return BE::genStmtNode(NK_NOP, 0, prim().booleanType, node, 0, lineOf(condition));
}

// Parent nodes need a real statement in their body slot, so an empty list is replaced by NK_NULL.
// lowerTry leaves this out for the finalizer, where 0 has a meaning.
int32_t NativeLowering::orEmpty(int32_t statement) {
    if (statement != 0) return statement;
    return BE::genStmtNode(NK_NULL, 0, prim().voidType, 0, 0, 0);
}

// Appends a jump and records the reference with BE::refLabel. Jumps made here need no refLabel
// call from the caller.
int32_t NativeLowering::gotoLabel(int32_t label, int32_t list, int32_t line) {
    BE::refLabel(label);
    return BE::stmtConcat(list, BE::genStmtNode(NK_GOTO, 0, prim().voidType, label, 0, line));
}

// A declaration adds nothing to the list by itself; just its initializer does, lowered as a
// separate statement.
int32_t NativeLowering::lowerVarDecl(TreeNode* tree, int32_t list,
                                     const LoweringContext& context) {
    auto* decl = static_cast<VarDeclNode*>(tree);
    Symbol* v = decl->sym;
    // Variables owned by a method are collected as its locals. This and the symbolHandle call,
    // made for its effect, come before the initializer that uses the variable.
    if (v->owner != nullptr && v->owner->kind == SymbolKinds::kMethod) context.locals->push(v);
    symbolHandle(v, context);
    if (decl->init != nullptr) list = lowerStatement(decl->makeInitStatement(), list, context);
    return list;
}

// Lowers an expression for its effects. Expecting void is what makes makeExprNode return a
// statement node that can be put in the list.
int32_t NativeLowering::lowerExprStatement(TreeNode* expr, int32_t list,
                                           const LoweringContext& context) {
    if (expr->tag >= TreeTags::kFirstAssignOp && expr->tag <= TreeTags::kLastAssignOp &&
        needsRecompute(expr)) {
        // The left side's parts go into locals by statements of their own first.
        int32_t node = lowerRecomputed(expr, &list, CompilerContext::instance().voidType, context);
        // lowerRecomputed may have changed list through the pointer. Nesting the two calls could
        // read the old list first, because C++ leaves the order of argument evaluation open.
        return BE::stmtConcat(list, node);
    }
    return BE::stmtConcat(list,
                          lowerExpression(expr, CompilerContext::instance().voidType, context));
}

int32_t NativeLowering::lowerIf(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<IfNode*>(tree);
    int32_t condition = conditionStatement(node->cond, context);
    // A kIf context is neither loop nor switch, so a break or continue inside passes over it to
    // the enclosing statement.
    LoweringContext inner = context.withKind(LoweringContext::kIf);
    int32_t thenPart = orEmpty(lowerStatement(node->thenPart, 0, inner));
    int32_t elsePart = 0;
    // An else branch that exists but lowers to nothing becomes NK_NULL, which keeps it in step
    // with the NK_IF_ELSE kind chosen from the tree below.
    if (node->elsePart != nullptr) elsePart = orEmpty(lowerStatement(node->elsePart, 0, inner));
    int32_t statement =
        BE::genIfNode(node->elsePart != nullptr ? NK_IF_ELSE : NK_IF, 0, prim().voidType,
                      condition, thenPart, lineOf(tree), elsePart);
    return BE::stmtConcat(list, statement);
}

int32_t NativeLowering::lowerWhile(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<WhileNode*>(tree);
    // The loop node is made with an empty body first, because break and continue statements inside
    // the body need its handle as their target. BE::setRight puts the body in afterwards.
    int32_t loop = BE::genLoopNode(NK_WHILE, 0, prim().voidType,
                                   conditionStatement(node->cond, context), 0, lineOf(tree));
    int32_t body = orEmpty(lowerStatement(
        node->body, 0, context.withKindAndTarget(loop, LoweringContext::kWhile)));
    BE::setRight(loop, body);
    return BE::stmtConcat(list, loop);
}

int32_t NativeLowering::lowerDoWhile(TreeNode* tree, int32_t list,
                                     const LoweringContext& context) {
    auto* node = static_cast<DoWhileNode*>(tree);
    int32_t condition =
        lowerExpression(node->cond, CompilerContext::instance().booleanType, context);
    // NK_REPEAT runs until its condition holds, so the source condition is negated: do ... while
    // (i < 3) repeats until !(i < 3). The negation has to sit inside the NK_NOP wrapper, which is
    // why conditionStatement is not used.
    int32_t until = BE::genStmtNode(
        NK_NOP, 0, prim().booleanType,
        BE::genOpNode(NK_NOT_BOOL, 16, prim().booleanType, condition, 0), 0, lineOf(node->cond));
    int32_t loop = BE::genLoopNode(NK_REPEAT, 0, prim().voidType, until, 0, lineOf(tree));
    int32_t body = orEmpty(
        lowerStatement(node->body, 0, context.withKindAndTarget(loop, LoweringContext::kDo)));
    BE::setRight(loop, body);
    return BE::stmtConcat(list, loop);
}

int32_t NativeLowering::lowerFor(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<ForNode*>(tree);
    // Initialisers go into the surrounding list, ahead of the loop. The updates get their own
    // list, which becomes a part of the NK_CFOR node.
    list = lowerForList(node->init, list, context);
    int32_t condition = conditionStatement(node->cond, context);
    int32_t update = orEmpty(lowerForList(node->step, 0, context));
    int32_t loop = BE::genCForNode(NK_CFOR, 0, prim().voidType, condition, 0, update, lineOf(tree));
    // As in lowerWhile, the loop handle must exist before the body is lowered.
    int32_t body = orEmpty(
        lowerStatement(node->body, 0, context.withKindAndTarget(loop, LoweringContext::kFor)));
    BE::setRight(loop, body);
    return BE::stmtConcat(list, loop);
}

// Gives the labelled statement an end label placed right after it, which is where a break naming
// the label jumps. A labelled continue uses the context as a marker for the loop inside it.
int32_t NativeLowering::lowerLabel(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<LabelNode*>(tree);
    LoweringContext c2 = context.withKind(LoweringContext::kLabelled);
    c2.labelName = node->label;
    c2.endLabel = newLabelSymbol(node->label);
    list = lowerStatement(node->body, list, c2);
    int32_t end = newLabelStatement();
    // The label is bound after the body is lowered; gotos in the body refer to the symbol, so they
    // do not need the statement yet.
    BE::setLabel(c2.endLabel, end);
    return BE::stmtConcat(list, end);
}

// Searches from the innermost context outwards. With a label, the matching context's end label is
// the destination, whatever kind of statement it marks; without one, the nearest loop or switch
// is.
int32_t NativeLowering::lowerBreak(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<BreakNode*>(tree);
    int32_t line = lineOf(tree);
    for (const LoweringContext* c = &context; c != nullptr; c = c->outer) {
        if (node->label != nullptr) {
            if (c->labelName == node->label) return gotoLabel(c->endLabel, list, line);
        } else if (isLoopKind(c->kind)) {
            // A loop is left by NK_BREAK aimed at the loop node. A switch has no such node while
            // its clauses are lowered, so its break is a goto to the end label.
            return BE::stmtConcat(
                list, BE::genStmtNode(NK_BREAK, 0x20, prim().voidType, c->target, 0, line));
        } else if (c->kind == LoweringContext::kSwitch) {
            return gotoLabel(c->endLabel, list, line);
        }
    }
    // No enclosing context matched, so the tree has a break without a destination.
    CompilerUtil::checkFailed();
}

int32_t NativeLowering::lowerContinue(TreeNode* tree, int32_t list,
                                      const LoweringContext& context) {
    auto* node = static_cast<ContinueNode*>(tree);
    const LoweringContext* loop = nullptr;
    if (node->label != nullptr) {
        const LoweringContext* previous = nullptr;
        // The label's context lies just outside its loop, so the walk remembers the context
        // visited before. For outer: for (...) { if (x) continue outer; } the chain is kIf,
        // kBlock, kFor, kLabelled; the match on kLabelled leaves previous at kFor.
        for (const LoweringContext* c = &context; c != nullptr; previous = c, c = c->outer) {
            if (c->labelName == node->label) {
                loop = previous;
                break;
            }
        }
        // The label must directly enclose a loop. A match on the innermost context also fails
        // here, since previous is still null.
        CompilerUtil::check(loop != nullptr && isLoopKind(loop->kind));
    } else {
        // Unlike break, continue passes over switch contexts and takes the nearest loop.
        for (const LoweringContext* c = &context; c != nullptr && loop == nullptr; c = c->outer)
            if (isLoopKind(c->kind)) loop = c;
        CompilerUtil::check(loop != nullptr);
    }
    return BE::stmtConcat(list, BE::genStmtNode(NK_CONTINUE, 0x40, prim().voidType, loop->target,
                                                0, lineOf(tree)));
}

int32_t NativeLowering::lowerReturn(TreeNode* tree, int32_t list,
                                    const LoweringContext& context) {
    auto* node = static_cast<ReturnNode*>(tree);
    int32_t value;
    // A constructor returns the object itself, so its return statements yield this and node->expr
    // is not lowered.
    if (context.method != nullptr && context.method->name == MethodSymbol::initName)
        value = context.thisHandle;
    else
        value = lowerExpression(node->expr, context.method->type->resultType(), context);
    return BE::stmtConcat(
        list, BE::genStmtNode(NK_RETURN, 0, prim().voidType, value, 0, lineOf(tree)));
}

int32_t NativeLowering::lowerThrow(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<ThrowNode*>(tree);
    // Expecting Throwable gives a thrown null a pointer type in lowerIdent.
    int32_t value =
        lowerExpression(node->expr, CompilerContext::instance().throwableType, context);
    return BE::stmtConcat(list,
                          BE::genStmtNode(NK_RAISE, 0, prim().voidType, value, 0, lineOf(tree)));
}

// Nests the handlers inside the finalizer: NK_TRY_EXCEPT wraps the body first and NK_TRY_FINALLY
// wraps that, so the finalizer also covers the catch clauses. Synchronized statements arrive here
// as a TryNode too.
int32_t NativeLowering::lowerTry(TreeNode* tree, int32_t list, const LoweringContext& context) {
    auto* node = static_cast<TryNode*>(tree);
    int32_t handlers = 0;
    // Clauses are linked from last to first, so the chain ends up in source order. With catch A
    // then catch B, B is built with 0 as its successor and A then points to B.
    for (auto it = node->catchers.rbegin(); it != node->catchers.rend(); ++it) {
        MethodDeclNode* clause = *it;
        LoweringContext c2 = context.withKind(LoweringContext::kCatch);
        CompilerUtil::check(!clause->params.empty());
        Symbol* p = clause->params[0]->sym;
        // The caught exception is a local of the method and has to be registered before the clause
        // body refers to it.
        context.locals->push(p);
        vmtSymbolOf(p->type, c2);
        int32_t body = orEmpty(lowerStatement(clause->body, 0, c2));
        handlers = BE::genOnNode(NK_ON_LIST, 0, prim().voidType, body, handlers,
                                 lineOf(clause->body), typeHandle(p->type, c2),
                                 symbolHandle(p, c2));
    }
    // 0 is kept here as the sign of a missing or empty finalizer, and the test below then leaves
    // out NK_TRY_FINALLY.
    int32_t fin = lowerStatement(node->finalizer, 0, context.withKind(LoweringContext::kBlock));
    int32_t body =
        orEmpty(lowerStatement(node->body, 0, context.withKind(LoweringContext::kTryBody)));
    if (handlers != 0)
        body = BE::genStmtNode(NK_TRY_EXCEPT, 0, prim().voidType, body, handlers, lineOf(tree));
    if (fin != 0)
        body = BE::genStmtNode(NK_TRY_FINALLY, 0, prim().voidType, body, fin, lineOf(tree));
    return BE::stmtConcat(list, body);
}

// Lowers the clauses into one flat body list with label statements between them, so control falls
// through from clause to clause. The case values then map to those labels through two chains,
// alternatives and sorted labels.
int32_t NativeLowering::lowerSwitch(TreeNode* tree, int32_t list,
                                    const LoweringContext& context) {
    auto* node = static_cast<SwitchNode*>(tree);
    LoweringContext c2 = context.withKind(LoweringContext::kSwitch);
    // The end label exists before the clauses are lowered because a break in them jumps to it
    // through c2.
    c2.endLabel = newLabelSymbol(names_.empty);
    BE::refLabel(c2.endLabel);
    int32_t body = 0, current = 0, defaultTarget = 0;
    std::vector<int> targets, values;
    for (CaseLabelNode* clause : node->cases) {
        // Clauses without statements share the label statement of the next ones. For case 1: case
        // 2: a(); default: b(); the values 1 and 2 both get the first label, and resetting current
        // after a() gives default a second one.
        if (current == 0) {
            current = newLabelStatement();
            body = BE::stmtConcat(body, current);
        }
        BE::refLabel(current);
        // Default is kept out of targets and values, which hold just the real case values at
        // matching positions.
        if (clause->label == nullptr) {
            defaultTarget = current;
            int32_t label = newLabelSymbol(names_.empty);
            BE::refLabel(label);
            BE::setLabel(label, current);
        } else {
            targets.push_back(current);
            values.push_back(clause->value);
        }
        if (!clause->stats.empty()) {
            body = lowerStatements(clause->stats, body, c2);
            current = 0;
        }
    }
    int k = static_cast<int>(targets.size());
    std::vector<int> alts(k);
    int32_t alternatives = 0;
    // The alternatives must be built before sorting, while targets[j] still belongs to values[j].
    // alts[j] remembers the alternative made for each case.
    for (int j = k - 1; j >= 0; --j) {
        int32_t label = newLabelSymbol(names_.empty);
        BE::refLabel(label);
        BE::setLabel(label, targets[j]);
        alternatives = BE::genCaseAlt(alternatives, targets[j], label);
        alts[j] = alternatives;
    }
    // Sorts values and moves alts along with them; targets is not reordered and must not be
    // indexed together with values after this point. The guard skips the call when there is
    // nothing to order.
    if (k > 1) CompilerUtil::sortIndexes(values.data(), alts.data(), 0, k - 1);
    int32_t labels = 0;
    // Each case is a range whose bounds are equal. Running backwards adds the smallest value last:
    // values 5 and 1 are sorted to 1 and 5, then 5 is linked first and 1 after it.
    for (int j = k - 1; j >= 0; --j) labels = BE::genCaseLabel(labels, values[j], values[j], alts[j]);
    int32_t end = newLabelStatement();
    BE::setLabel(c2.endLabel, end);
    // Without a default clause, an unmatched selector continues right after the switch.
    if (defaultTarget == 0) defaultTarget = end;
    int32_t selector = BE::genStmtNode(
        NK_NOP, 0, prim().intType,
        lowerExpression(node->selector, CompilerContext::instance().intType, context), 0,
        lineOf(node->selector));
    list = BE::stmtConcat(list, BE::genCaseNode(NK_CASE, 0, prim().voidType, selector,
                                                defaultTarget, lineOf(tree), labels, alternatives,
                                                body));
    // The end label follows the case node, so a break lands behind the whole statement.
    return BE::stmtConcat(list, end);
}

}  // namespace kavo
