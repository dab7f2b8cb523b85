// ExpressionCompiler: the expression class's trees, its attribution in the debugged line's
// context, its generation into memory, and the search of a line's context.
#include "ExpressionCompiler.h"

#include "BlockNode.h"
#include "ByteArrayStore.h"
#include "CaseLabelNode.h"
#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "CompilationUnitNode.h"
#include "CompileDriver.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "DoWhileNode.h"
#include "EvalContextCalls.h"
#include "EvalDiagnostics.h"
#include "EvalFault.h"
#include "EvalLocalOperand.h"
#include "EvalValueOperand.h"
#include "FileEntry.h"
#include "ForNode.h"
#include "GenOperand.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "LabelNode.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "Name.h"
#include "PackageNode.h"
#include "ReturnNode.h"
#include "Scope.h"
#include "SelectNode.h"
#include "SwitchNode.h"
#include "SynchronizedNode.h"
#include "TreePositionFinder.h"
#include "TryNode.h"
#include "VarDeclNode.h"
#include "VariableSymbol.h"
#include "WhileNode.h"

namespace kavo {

namespace {

// Turns a debugger expression into the bytes of a class with an eval method. findStatementAtLine
// descends a checked source to the context recorded for a line; compileExpression attributes the
// boxed expression in that context, has buildLineUnit put a class around it, generates into an
// in-memory store and reads the class file back. installOperands must run before generation so
// that variables are reached through the frame's handle, and releaseOperands returns the pooled
// operands afterwards. initClass hands the searches and the compiler to the compile driver.
Name* nameOf(const std::string& text) {
    return Name::internByteArray(std::string_view(text));
}

int lineOf(const TreeNode* t) {
    return static_cast<int>(static_cast<uint32_t>(t->position) >> 10);
}

// The last element whose line is not after `line`, searched; `best` when there is none.
template <typename T>
CheckContext* findInArray(const std::vector<T*>& trees, CheckContext* best, int32_t line) {
    for (size_t i = trees.size(); i-- > 0;) {
        if (trees[i] && lineOf(trees[i]) <= line)
            return ExpressionCompiler::findStatementAtLine(trees[i], best, line);
    }
    return best;
}

// The scopes of the context's chain that attribution took out of the shared table, innermost
// first.
std::vector<Scope*> unlinkedScopes(CheckContext* context) {
    std::vector<Scope*> out;
    for (Scope* s = context ? context->scope : nullptr; s; s = s->next) {
        if (!s->active) out.push_back(s);
    }
    return out;
}

// The bytes of the first file under the store: first listed names, descending through
// directories.
std::vector<uint8_t> firstFile(const StoreRef& store) {
    StoreRef entry = store;
    // Only the first name on each level is followed, which is enough as long as the store holds
    // just the one generated class.
    while (entry->isDirectory()) {
        auto names = entry->list();
        if (!names || names->empty()) throw IOFault("no class file generated");
        entry = entry->lookup(names->front());
        if (!entry) throw IOFault("no class file generated");
    }
    auto bytes = entry->readAll();
    if (!bytes) throw IOFault("no class file generated");
    return *bytes;
}

}  // namespace

TreeNode* ExpressionCompiler::qualifiedName(const std::string& dotted) {
    // Splitting at the last dot makes the recursion nest to the left: "a.b.C" becomes the
    // selection of C from the selection of b from a.
    const size_t dot = dotted.rfind('.');
    if (dot == std::string::npos) return new IdentifierNode(0, nameOf(dotted));
    return new SelectNode(0, qualifiedName(dotted.substr(0, dot)), nameOf(dotted.substr(dot + 1)));
}

CompilationUnitNode* ExpressionCompiler::buildLineUnit(const std::string& packageName,
                                                       const std::string& className,
                                                       TreeNode* value) {
    // The null literal is a placeholder that lets the class be checked before the real value is
    // put in.
    auto* ret = new ReturnNode(0, new IdentifierNode(0, nameOf("null")));
    // As the first parameter of an instance method, $context occupies local slot 1, the slot that
    // EvalContextCalls::loadContext reads. Adding a parameter before it would break that.
    auto* param = new VarDeclNode(0, 0, nameOf("$context"),
                                  qualifiedName(packageName + ".IEvaluatorContext"), nullptr);
    auto* eval =
        new MethodDeclNode(0, TreeTags::kMethodDecl, SymbolFlags::kPublic, nameOf("eval"), {param},
                           new IdentifierNode(0, nameOf("Object")), {}, new BlockNode(0, 0, {ret}));
    auto* cls = new ClassDeclNode(0, SymbolFlags::kPublic, nameOf(className), nullptr,
                                  {qualifiedName(packageName + ".IExpression")},
                                  new BlockNode(0, 0, {eval}));
    // The source name is the one EvalDiagnostics::errorText compares with, so errors reported
    // against this unit are worded as errors in the expression.
    auto* unit = new CompilationUnitNode(
        std::vector<TreeNode*>{new PackageNode(0, qualifiedName(packageName)), cls},
        FileEntry::make(EvalDiagnostics::kExpressionSourceName));
    unit->enterClasses();
    unit->enterMembers();
    unit->check();
    // The value goes in only after the check, since it was already attributed in the debugged
    // line's context. Checking it here would resolve its names in the scope of eval.
    ret->expr = value;
    return unit;
}

std::vector<uint8_t> ExpressionCompiler::compileExpression(const std::string& packageName,
                                                           const std::string& className,
                                                           TreeNode* expression,
                                                           CheckContext* context) {
    installOperands();
    // Boxing gives eval an object to return whatever the expression's type is.
    auto* call = new MethodCallNode(
        expression->position,
        new SelectNode(expression->position, qualifiedName(packageName + ".EvalSupport"),
                       nameOf("box")),
        {expression});
    std::vector<Scope*> scopes = unlinkedScopes(context);
    // The list runs from innermost to outermost, so walking it backwards relinks the outer scopes
    // first and the inner ones after them. Unlinking goes the opposite way.
    for (size_t i = scopes.size(); i-- > 0;) scopes[i]->relink();
    attributing = true;
    try {
        call->attr(context, 20, CompilerContext::instance().objectType);
    } catch (...) {
        // An error in the expression arrives here as an exception. The flag and the scopes are
        // shared state, so both are put back before it travels on.
        attributing = false;
        for (Scope* s : scopes) s->unlink();
        throw;
    }
    attributing = false;
    for (Scope* s : scopes) s->unlink();

    // Built only once the debugged scopes are unlinked again, so that their names are out of the
    // table while the new class is entered and checked.
    CompilationUnitNode* unit = buildLineUnit(packageName, className, call);
    auto store = ByteArrayStore::make(nullptr, "<output>");
    try {
        unit->generate(store);
        std::vector<uint8_t> bytes = firstFile(store);
        releaseOperands();
        return bytes;
    } catch (const EvalFault&) {
        // An expression that cannot be generated (801, 802) reports through the evaluation
        // reporter: its text goes to the host as it is.
        releaseOperands();
        // EvalFault is itself a std::exception, so this handler has to come before the general
        // one, which would put the "genCode - " prefix before its text.
        throw;
    } catch (const std::exception& e) {
        releaseOperands();
        throw CompilerFault(std::string("genCode - ") + e.what());
    }
}

CheckContext* ExpressionCompiler::findStatementAtLine(TreeNode* tree, CheckContext* best,
                                                      int32_t line) {
    using namespace TreeTags;
    // A tree starting after the line cannot contain it, so the context found so far is the answer.
    // Callers can therefore pass a body on without comparing lines first.
    if (!tree || lineOf(tree) > line) return best;
    switch (tree->tag) {
        case kConditional:
        case kIf: {
            auto* t = static_cast<IfNode*>(tree);
            if (t->elsePart && lineOf(t->elsePart) <= line)
                return findStatementAtLine(t->elsePart, best, line);
            return findStatementAtLine(t->thenPart, best, line);
        }
        case kDoWhile:
            return findStatementAtLine(static_cast<DoWhileNode*>(tree)->body, best, line);
        case kWhile:
            return findStatementAtLine(static_cast<WhileNode*>(tree)->body, best, line);
        case kLabelled:
            return findStatementAtLine(static_cast<LabelNode*>(tree)->body, best, line);
        case kFor: {
            auto* t = static_cast<ForNode*>(tree);
            // A line on the loop's header, before the body starts, still gets the loop's own
            // context with its init variables, because the inner call returns its `best` at once.
            return findStatementAtLine(t->body, t->env, line);
        }
        case kClassDecl: {
            auto* t = static_cast<ClassDeclNode*>(tree);
            return findStatementAtLine(t->body, t->env, line);
        }
        case kBlock: {
            auto* t = static_cast<BlockNode*>(tree);
            // A block without a recorded context keeps the enclosing one.
            return findInArray(t->stats, t->env ? t->env : best, line);
        }
        case kTry: {
            auto* t = static_cast<TryNode*>(tree);
            // The parts are tried from last to first, since a start line alone decides: a line in
            // the finalizer is also past the start of the body and the catchers.
            if (t->finalizer && lineOf(t->finalizer) <= line)
                return findStatementAtLine(t->finalizer, best, line);
            if (!t->catchers.empty() && lineOf(t->catchers.front()) <= line)
                return findInArray(t->catchers, best, line);
            return findStatementAtLine(t->body, best, line);
        }
        case kCase:
            return findInArray(static_cast<CaseLabelNode*>(tree)->stats, best, line);
        case kSynchronized:
            return findStatementAtLine(static_cast<SynchronizedNode*>(tree)->body, best, line);
        case kSwitch:
            return findInArray(static_cast<SwitchNode*>(tree)->cases, best, line);
        case kCompilationUnit: {
            // Flattening lifts nested classes to the end of the unit, so the definitions are
            // not in source order: the line belongs to the innermost class whose body spans it.
            TreeNode* inner = nullptr;
            for (TreeNode* def : static_cast<CompilationUnitNode*>(tree)->defs) {
                if (!def || lineOf(def) > line) continue;
                if (def->tag == kClassDecl) {
                    BlockNode* body = static_cast<ClassDeclNode*>(def)->body;
                    // The comparison is strict, so the line on which the body ends still belongs
                    // to the class.
                    if (body && static_cast<int>(static_cast<uint32_t>(body->endPos) >> 10) < line)
                        continue;
                }
                if (!inner || lineOf(def) >= lineOf(inner)) inner = def;
            }
            // A line past every class body (the end of the file) answers as before: the last
            // definition that starts before it.
            if (!inner)
                return findInArray(static_cast<CompilationUnitNode*>(tree)->defs, best, line);
            return findStatementAtLine(inner, best, line);
        }
        case kMethodDecl:
        case kCatch: {
            auto* t = static_cast<MethodDeclNode*>(tree);
            return findStatementAtLine(t->body, t->env, line);
        }
        default:
            return best;
    }
}

void ExpressionCompiler::initClass() {
    // The driver passes the line's context through as an opaque tree pointer.
    CompileDriver::findTreeAt = [](CompilationUnitNode* unit, int position) {
        return TreePositionFinder::findTreeAt(unit, position);
    };
    CompileDriver::findStatementAtLine = [](CompilationUnitNode* unit, int line) {
        // The search starts without a context, so null means that none was found. The result is
        // really a CheckContext and must not be used as a tree; it is only fit to be passed to the
        // compileExpression service below, which casts it back.
        return reinterpret_cast<TreeNode*>(findStatementAtLine(unit, nullptr, line));
    };
    CompileDriver::compileExpression =
        [](const std::string& packageName, const std::string& className, TreeNode* expression,
           TreeNode* context) -> std::optional<std::vector<uint8_t>> {
        return compileExpression(packageName, className, expression,
                                 reinterpret_cast<CheckContext*>(context));
    };
}

void ExpressionCompiler::installOperands() {
    GenOperand::evalPort.local = [](TreeNode* tree, VariableSymbol* var) -> GenOperand* {
        // Nothing is emitted yet: the operand only remembers the name, and the handle is fetched
        // when it is loaded, stored or selected from.
        return EvalLocalOperand::make(tree, var->name);
    };
    GenOperand::evalPort.self = []() -> GenOperand* {
        static Name* thisName = Name::internByteArray(std::string_view("this"));
        return EvalLocalOperand::make(nullptr, thisName);
    };
    GenOperand::evalPort.staticMember = [](TreeNode* tree, Symbol* member) -> GenOperand* {
        // Unlike the two hooks above, this one emits its call at once, so the handle is already on
        // the stack when the operand is returned.
        EvalContextCalls::getStatic(tree, member->owner->fullName(), member->name);
        return EvalValueOperand::make(tree);
    };
}

void ExpressionCompiler::releaseOperands() {
    // Call this only when generation is over, since operands handed out by either make must not be
    // used after they return to their pools.
    EvalLocalOperand::pool.releaseAll();
    EvalValueOperand::pool.releaseAll();
}

}  // namespace kavo
