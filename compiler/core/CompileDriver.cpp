// CompileDriver: the phase loop over the four queues, compile on demand and the compile service.
#include "CompileDriver.h"

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>

#include "ByteArrayStore.h"
#include "ClassDeclNode.h"
#include "ClassFileManager.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "Console.h"
#include "CountingDiagnostics.h"
#include "DeclNode.h"
#include "DeclarationArena.h"
#include "DeferredBodies.h"
#include "Diagnostics.h"
#include "EvalDiagnostics.h"
#include "EvalFault.h"
#include "HostSystem.h"
#include "IOFault.h"
#include "ImportNode.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "ObjectBuffer.h"
#include "RecompileFault.h"
#include "Scope.h"
#include "SourceParser.h"
#include "SourceScanner.h"
#include "StoreBase.h"
#include "TextCodec.h"
#include "TreeBuildingActions.h"
#include "Type.h"
#include "UnitRecord.h"

namespace kavo {

// The six hooks start out null, and each point of use decides what null means. A unit that reaches
// flattening or lowering without its hook ends in a CompilerFault, and an unset beginCompile is
// skipped. Without findTreeAt an evaluation answers null, without findStatementAtLine every line
// reports error 800, and without compileExpression the service answers "not available".
void (*CompileDriver::flattenUnit)(CompilationUnitNode* unit) = nullptr;
void (*CompileDriver::lowerUnit)(CompilationUnitNode* unit) = nullptr;
void (*CompileDriver::beginCompile)() = nullptr;
Symbol* (*CompileDriver::findTreeAt)(CompilationUnitNode*, int) = nullptr;
TreeNode* (*CompileDriver::findStatementAtLine)(CompilationUnitNode*, int) = nullptr;
std::optional<std::vector<uint8_t>> (*CompileDriver::compileExpression)(const std::string&,
                                                                        const std::string&,
                                                                        TreeNode*,
                                                                        TreeNode*) = nullptr;

namespace {

// Callers mostly compare the count before and after a step, to tell whether that step reported
// anything. The phase loop also tests it against 0, to stop output for the whole run. With no
// reporter installed the count is 0, so neither test sees an error.
int32_t errorCount() {
    IErrorReporter* reporter = Diagnostics::reporter();
    return reporter ? reporter->errorCount() : 0;
}

// The list holds untyped values, so the cast is right only while nothing but UnitRecords is
// appended to the four queues. Callers test isEmpty first.
UnitRecord* take(QueueList& queue) {
    return static_cast<UnitRecord*>(queue.take());
}

}  // namespace

CompileDriver::CompileDriver() = default;

// The region's declarations go to an arena of their own, closed when the region ends and given
// back by a later collect once nothing reaches it.
class CompileDriver::Region {
  public:
    // The arena-wide mark is taken before anything of the region is allocated, and the driver's
    // previous declaration arena is saved before the body replaces it. That is why one region can
    // follow or enclose another without losing the outer arena.
    explicit Region(CompileDriver& driver)
        : driver(driver),
          start(CompileArena::open()),
          arena(DeclarationArena::open()),
          use(arena),
          saved(driver.declarations) {
        driver.declarations = arena;
    }
    // The driver stops pointing at this region's arena first. The compile arena is closed before
    // endRegion releases back to the mark, and the declaration arena is only closed here, not
    // freed, because symbols handed to the caller may still lie in it.
    ~Region() {
        driver.declarations = saved;
        CompileArena::close();
        driver.endRegion(start);
        arena->close();
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

  private:
    // C++ initialises members in this order, whatever the constructor's list says: use needs arena
    // to be set already, so arena must stay declared above it.
    CompileDriver& driver;
    CompileArena::Mark start;
    DeclarationArena* arena;
    DeclarationArena::Use use;
    DeclarationArena* saved;
};

// Everything that could still point into the region is dropped before the memory goes: the queues,
// the current item, the waiting units and classes, the shared imports and the pooled buffers. The
// release must stay last, and a new table that keeps pointers to compile-arena objects needs its
// own clearing here.
void CompileDriver::endRegion(const CompileArena::Mark& start) {
    // The queues and the current item are the region's work items.
    makeQueues();
    current = nullptr;
    // Tests the object an entry points to, not the entry itself. Entries made before the mark
    // belong to an enclosing or earlier region and stay.
    auto released = [&start](const auto& entry) {
        return CompileArena::allocatedSince(entry.second, start);
    };
    std::erase_if(CompilationUnitNode::pendingUnits, released);
    std::erase_if(ClassDeclNode::uncompleted, released);
    CompilationUnitNode::forgetSharedImports();
    ObjectBuffer::clearPool();
    CompileArena::release(start);
}

// Both pointers are cleared before the region they refer to is given back. Because endRegion also
// makes fresh queues, this must not be called once work for a new compile has been queued. With no
// cached region only the pointers are reset.
void CompileDriver::releaseCache() {
    cachedUnit = nullptr;
    cachedSource = nullptr;
    if (cacheRegion) endRegion(*cacheRegion);
    cacheRegion.reset();
}

// A missing class-file manager is tolerated here, and the collection then runs alone.
void CompileDriver::collectDeclarations() {
    if (ClassFileManager* manager = CompilerContext::instance().classFileManager)
        manager->forgetReloading();
    DeclarationArena::collect();
}

// Replacing the lists drops whatever was still queued, so this serves both as first-time set-up
// and as a reset after a run that stopped early.
void CompileDriver::makeQueues() {
    queueA = std::make_unique<QueueList>();
    queueB = std::make_unique<QueueList>();
    queueC = std::make_unique<QueueList>();
    queueD = std::make_unique<QueueList>();
}

// Callers run this before they open their Region. It may release the cached line context, whose
// mark is older than anything the new compile allocates, so it has to be finished before the new
// region takes its own mark.
void CompileDriver::startCompile() {
    makeQueues();
    CompilerContext& context = CompilerContext::instance();
    context.sourceClasses.clear();
    // Units and class declarations still waiting to be completed belong to an earlier compile
    // that ended early (a failed compile on demand, an internal fault); completing them now
    // would enter a dead run's members into this run's classes.
    CompilationUnitNode::pendingUnits.clear();
    ClassDeclNode::uncompleted.clear();
    CompilationUnitNode::forgetSharedImports();
    // The line context was checked against the classes as they were before this compile.
    releaseCache();
    collectDeclarations();
    // Unlike the collection above, this call needs the class-file manager to be set.
    context.classFileManager->beginCompile();
    // The native lowering's run begins afresh: "dump.xxx" is made again at its first unit.
    if (beginCompile) beginCompile();
}

// The reporter is installed before the first source is parsed, since every later decision rests on
// its error count. The result vector has one slot for each source, in order, and a slot stays null
// when its source gave no unit or the run ended before its check.
std::vector<ClassSymbol*> CompileDriver::compile(const std::vector<StoreRef>& sources,
                                                 const StoreRef& outputDirectory,
                                                 IErrorReporter* reporter) {
    startCompile();
    Region region(*this);
    Diagnostics::setReporter(reporter);
    CompilerContext& context = CompilerContext::instance();
    context.options.deprecationSeen = false;
    // The sources' paths are made canonical for the "compiling" lines and the messages; the
    // folders they lie in are resolved once per compile.
    struct CanonicalDirectories {
        // A scope guard, so the remembered folders are forgotten even when an internal fault
        // leaves the compile.
        CanonicalDirectories() { HostSystem::rememberCanonicalDirectories(true); }
        ~CanonicalDirectories() { HostSystem::rememberCanonicalDirectories(false); }
    } canonicalDirectories;
    // The flag stays set through the phase loop and not just the parsing below, because units
    // compiled on demand go through parseSource too. The destructor clears it on every way out, so
    // a later line context or evaluation parses its bodies in full.
    struct DeferBodies {
        bool& on;
        DeferBodies(bool& on, bool wanted) : on(on) { on = wanted; }
        ~DeferBodies() { on = false; }
    } deferring(deferBodies, deferringBodies);
    // Every source has its classes entered before any members are completed, so sources may refer
    // to each other in whatever order they are given. A source that fails to parse is still
    // queued, with a null unit, to keep the result slots aligned. With sources A and B and one
    // error in A, A's record has ok false and B's has ok true (1 before, 1 after); B is still
    // checked, but the nonzero total keeps it from being generated.
    for (const StoreRef& source : sources) {
        int32_t before = errorCount();
        CompilationUnitNode* unit = parseSource(source);
        if (unit) unit->enterClasses();
        queueA->append(new UnitRecord(unit, false, errorCount() == before));
    }
    std::vector<ClassSymbol*> results(sources.size(), nullptr);
    runPhases(outputDirectory, &results);
    // The flag was cleared at the start, so this gives at most one summary warning per compile,
    // however many deprecated uses were seen.
    if (context.options.deprecationSeen) Diagnostics::warning(0, MessageCatalog::m369);
    return results;
}

ClassSymbol* CompileDriver::compileFile(const StoreRef& source, const StoreRef& outputDirectory,
                                        IErrorReporter* reporter) {
    // Indexing is valid because compile returns as many slots as it was given sources, here one.
    return compile({source}, outputDirectory, reporter)[0];
}

// While insideComplete is set, a compileMissingClass call made from enterMembers only queues its
// unit in A and returns, which keeps completion from recursing into itself. The item moves on to B
// even after errors, so that its unit is still checked and its result slot filled.
void CompileDriver::enterPhase(UnitRecord* item) {
    insideComplete = true;
    int32_t before = errorCount();
    if (item->unit) item->unit->enterMembers();
    if (errorCount() != before) item->ok = false;
    queueB->append(item);
    insideComplete = false;
}

void CompileDriver::checkPhase(const StoreRef& outputDirectory, UnitRecord* item) {
    if (!item->unit) return;
    item->unit->check();
    // Two conditions: this unit was entered without errors, and the run as a whole has none so
    // far. After the first error units are still checked, for their messages, but no further unit
    // is generated or queued for flattening.
    if (!item->ok || errorCount() != 0) return;
    // A unit that needs flattening is not generated on this pass. It goes from B to C, is
    // flattened, returns through A and B, and is generated once the flag is no longer set.
    // treesWanted keeps its bodies loaded meanwhile.
    if (item->unit->needsFlattening) {
        item->treesWanted = true;
        queueC->append(item);
        return;
    }
    item->unit->generate(outputDirectory);
    // Overwrites the value a flattening pass may have left, so after generation the trees are kept
    // only for native lowering.
    item->treesWanted = CompilerContext::instance().options.native;
    if (item->treesWanted) queueD->append(item);
}

// Does nothing for a unit without deferred bodies or with a negative zone. Otherwise the
// uncompleted local classes lying in that zone are removed first, because unloading takes away the
// objects those entries point to.
void CompileDriver::releaseBodies(UnitRecord* item) {
    CompilationUnitNode* unit = item->unit;
    if (!unit || !unit->deferredBodies) return;
    int zone = unit->deferredBodies->zone();
    if (zone < 0) return;
    // Local classes of the bodies that checking never completed (after errors).
    std::erase_if(ClassDeclNode::uncompleted,
                  [zone](const auto& entry) { return CompileArena::inZone(entry.second, zone); });
    unit->deferredBodies->unload();
}

// Each turn starts again at queue A, so a unit queued on demand is completed before the next
// check. Flattening waits until A and B are empty, and lowering until C is empty as well. Once an
// error is counted, items in C and D are left where they are and the loop ends through the last
// branch.
void CompileDriver::runPhases(const StoreRef& outputDirectory, std::vector<ClassSymbol*>* results) {
    CompilerContext& context = CompilerContext::instance();
    Options& options = context.options;
    size_t resultIndex = 0;
    options.firstRound = true;
    context.sourceClasses.clear();
    // The source-class table is cleared however the loop ends.
    struct ClearSourceClasses {
        CompilerContext& context;
        ~ClearSourceClasses() { context.sourceClasses.clear(); }
    } clearAtEnd{context};

    try {
        // On failure error 750 has been reported and the result slots keep the nulls they came
        // with.
        if (!ensureEnvironment()) return;
        for (;;) {
            if (!queueA->isEmpty()) {
                current = take(*queueA);
                enterPhase(current);
            } else if (!queueB->isEmpty()) {
                // A compile on demand while checking makes its own items current: the result
                // belongs to the item taken here.
                UnitRecord* item = current = take(*queueB);
                checkPhase(outputDirectory, item);
                // Slots are filled by counting, so only items that stand for a given source may
                // take one: units compiled on demand are passed over, and so is the second visit
                // of a flattened unit. With sources A and B and a class X compiled on demand
                // between them, A gets slot 0, X none and B slot 1.
                if (results && !item->onDemand && options.firstRound &&
                    resultIndex < results->size())
                    (*results)[resultIndex++] = unitClasses(item->unit);
                // Flattening and native lowering read the trees later; nothing else does.
                if (!item->treesWanted) releaseBodies(item);
            } else if (!queueC->isEmpty() && errorCount() == 0) {
                // Queue C is emptied completely before any unit enters its classes again, so every
                // unit is flattened before the next round starts.
                QueueList flattened;
                while (!queueC->isEmpty()) {
                    current = take(*queueC);
                    if (!flattenUnit) throw CompilerFault("flattenUnit");
                    flattenUnit(current->unit);
                    if (options.printTree) {
                        current->unit->print();
                        Console::println("");
                    }
                    flattened.append(current);
                }
                // Set before the units go back to A, so their second check leaves the stored
                // results alone.
                options.firstRound = false;
                while (!flattened.isEmpty()) {
                    current = take(flattened);
                    current->unit->enterClasses();
                    queueA->append(current);
                }
            } else if (!queueD->isEmpty() && errorCount() == 0) {
                current = take(*queueD);
                if (!lowerUnit) throw CompilerFault("native lowering");
                // The lowering's symbols are kept with its run-long tables.
                DeclarationArena::Use runLong(nullptr);
                lowerUnit(current->unit);
            } else {
                break;
            }
        }
    } catch (const RecompileFault&) {
        // The errors behind the fault were already reported by compileMissingClass. Results stored
        // before it are kept, and only the slots from resultIndex on are set to null.
        if (results)
            for (size_t i = resultIndex; i < results->size(); ++i) (*results)[i] = nullptr;
    } catch (const std::bad_alloc&) {
        // Memory ran out, or a table reached its size limit (the name pool at 2 GB, which the
        // flat names of tens of thousands of nested classes fill): the compile ends with 900.
        Diagnostics::error(0, MessageCatalog::m900);
    } catch (const std::length_error&) {
        Diagnostics::error(0, MessageCatalog::m900);
    }
}

// Builds no unit and enters nothing: the host's own actions decide what the parse produces. The
// reporter stays installed after the return.
ObjectBuffer* CompileDriver::parseFile(const StoreRef& source, ParserActions* actions,
                                       IErrorReporter* reporter) {
    Diagnostics::setReporter(reporter);
    return parseUnit(source, actions);
}

ObjectBuffer* CompileDriver::parseUnit(const StoreRef& source, ParserActions* actions) {
    return parseUnit(source, actions, nullptr);
}

ObjectBuffer* CompileDriver::parseUnit(const StoreRef& source, ParserActions* actions,
                                       DeferredBodies* deferred) {
    // Set before the file is opened, so that errors about reading or decoding it are reported
    // against this source.
    Diagnostics::setCurrentSource(source);
    try {
        SourceScanner scanner(*source, CompilerContext::instance().sourceEncoding);
        SourceParser parser(&scanner, actions);
        parser.deferred = deferred;
        ObjectBuffer* trees = parser.parseCompilationUnit();
        // The scanner is gone when this function returns, while deferred bodies are parsed later,
        // so their text is handed over here. With nothing deferred there is no need to keep it.
        if (deferred && deferred->size() > 0) deferred->keepText(scanner.text());
        return trees;
    } catch (const MalformedInputFault&) {
        Diagnostics::error(0, MessageCatalog::m112, source->toString());
    } catch (const UnsupportedEncodingFault&) {
        Diagnostics::error(0, MessageCatalog::m111,
                           CompilerContext::instance().sourceEncoding.value_or(""));
    } catch (const IOFault&) {
        Diagnostics::error(0, MessageCatalog::m700, source->toString());
    }
    return nullptr;
}

// The verbose line is printed in two halves around the parse, the second giving the elapsed
// milliseconds, and it is finished even when parsing fails.
CompilationUnitNode* CompileDriver::parseSource(const StoreRef& source) {
    auto started = std::chrono::steady_clock::now();
    const Options& options = CompilerContext::instance().options;
    if (!options.quiet) Console::println("  compiling " + source->toString());
    if (options.verbose) Diagnostics::print("[parsing " + source->toString() + " ");
    TreeBuildingActions actions;
    auto deferred = deferBodies ? std::make_unique<DeferredBodies>() : nullptr;
    ObjectBuffer* trees = parseUnit(source, &actions, deferred.get());
    if (options.verbose) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
        Diagnostics::println(std::to_string(ms) + "ms]");
    }
    if (!trees) return nullptr;
    auto* unit = new CompilationUnitNode(trees, source);
    // The parser only borrowed the object. The unit takes ownership if at least one body was
    // deferred; otherwise it is dropped here, and releaseBodies finds nothing to do.
    if (deferred && deferred->size() > 0) unit->deferredBodies = std::move(deferred);
    return unit;
}

// Called from inside a check, this completes the new unit at once, so the checker can use its
// members on return. Called during completion, it leaves the unit in A for the loop already
// running. Either way the unit's own check and generation come later, from queue B.
void CompileDriver::compileMissingClass(const StoreRef& source) {
    // The class path's loading declares nothing of its own; this unit's declarations belong to
    // the compile that needs it.
    DeclarationArena::Use use(declarations);
    StoreRef savedSource = Diagnostics::currentSource();
    int32_t before = errorCount();
    CompilationUnitNode* unit = nullptr;
    // While the predefined environment is still being built there is nothing to compile against,
    // so the request becomes error 750 and then a RecompileFault.
    if (!CompilerContext::instance().built) {
        Diagnostics::setCurrentSource(source);
        Diagnostics::error(0, MessageCatalog::m750,
                           "cannot recompile missing class during initialization");
    } else {
        unit = parseSource(source);
    }
    if (unit) {
        unit->enterClasses();
        // The queues may not exist yet when a class is asked for before any compile has run.
        if (!queueA) makeQueues();
        // Marked as on demand, so it takes no result slot. ok can start as true because any error
        // counted in this call ends in the throw below.
        queueA->append(new UnitRecord(unit, true, true));
        if (!insideComplete) {
            while (!queueA->isEmpty()) {
                current = take(*queueA);
                enterPhase(current);
            }
        }
    }
    // One comparison covers a failed parse, errors while entering classes or members, and the
    // initialisation case above.
    if (errorCount() != before) throw RecompileFault();
    Diagnostics::setCurrentSource(savedSource);
}

// Keeps one checked unit, so that several expressions at different lines of the same source parse
// it once. If building it is cut short by a throwing reporter, cachedSource is still null and the
// next call releases the leftover region and starts afresh.
TreeNode* CompileDriver::lineContext(const StoreRef& source, int line) {
    if (!cachedSource || !cachedSource->equals(*source)) {
        releaseCache();
        collectDeclarations();
        // The cached unit's region stays until the cache is replaced or a compile starts; it is
        // open only while the unit is built (an error may end that early). The parser's pooled
        // lists of the region are not handed to anything parsed outside it. Its declarations
        // have an arena of their own.
        cacheRegion = CompileArena::open();
        // Its initialiser reads declarations before the next statement replaces it, so the
        // destructor can put the old arena back. The Use declared after it ends first, before the
        // arena is closed.
        struct Close {
            CompileDriver& driver;
            DeclarationArena* arena;
            DeclarationArena* saved;
            ~Close() {
                driver.declarations = saved;
                arena->close();
                CompileArena::close();
                ObjectBuffer::clearPool();
            }
        } close{*this, DeclarationArena::open(), declarations};
        declarations = close.arena;
        DeclarationArena::Use use(close.arena);
        CompilationUnitNode* unit = parseSource(source);
        if (unit) {
            // Runs the phases directly, without the queues: the unit is entered and checked but
            // never generated, so asking for a line context writes no class file for it.
            unit->enterClasses();
            unit->enterMembers();
            unit->check();
        }
        cachedSource = source;
        cachedUnit = unit;
    }
    TreeNode* context =
        cachedUnit && findStatementAtLine ? findStatementAtLine(cachedUnit, line) : nullptr;
    if (!context) Diagnostics::error(line * 1024 + 1, MessageCatalog::m800);
    return context;
}

// Runs a full compile with no result list. The reporter is held by the driver, so it stays valid
// for Diagnostics after the return.
Symbol* CompileDriver::compileForEvaluation(const StoreRef& source, int position) {
    evaluationReporter = std::make_unique<CountingDiagnostics>();
    Diagnostics::setReporter(evaluationReporter.get());
    int32_t before = errorCount();
    startCompile();
    Region region(*this);
    CompilationUnitNode* unit = parseSource(source);
    if (!unit) return nullptr;
    unit->enterClasses();
    queueA->append(new UnitRecord(unit, false, errorCount() == before));
    runPhases(std::make_shared<StoreBase>(), nullptr);
    // The return value is computed before the Region's destructor runs, which matters because the
    // lookup walks trees that the destructor gives back.
    return findTreeAt ? findTreeAt(unit, position) : nullptr;
}

// The option is on only for this one lookup and is switched off on both ways out, so other classes
// are loaded without their pools. The caller gets a copy, not the symbol the manager returned.
ClassSymbol* CompileDriver::loadClassWithPool(const std::string& name) {
    Options& options = CompilerContext::instance().options;
    options.keepConstantPool = true;
    ClassSymbol* c = nullptr;
    try {
        c = CompilerContext::instance().classFileManager->getClass(
            Name::internByteArray(std::string_view(name)));
    } catch (...) {
        options.keepConstantPool = false;
        throw;
    }
    options.keepConstantPool = false;
    return c->copy();
}

// Failures come back as text: an EvalFault or IOFault raised while evaluating becomes the result
// string, and an empty optional means no message. Other faults pass through to the host.
std::optional<std::string> CompileDriver::evaluateExpression(const std::string& supportPackage,
                                                             const std::string& className,
                                                             const std::string& expression,
                                                             const StoreRef& source, int line,
                                                             const StoreRef& output) {
    Options& options = CompilerContext::instance().options;
    options.evaluating = true;
    evaluationReporter = std::make_unique<EvalDiagnostics>();
    Diagnostics::setReporter(evaluationReporter.get());
    // The evaluation flag and the current source are restored however the evaluation ends,
    // also when an internal fault passes through.
    struct Restore {
        Options& options;
        StoreRef saved;
        ~Restore() {
            options.evaluating = false;
            Diagnostics::setCurrentSource(saved);
        }
    } restore{options, Diagnostics::setCurrentSource(source)};
    std::optional<std::string> result;
    // This reporter throws on every error, the initialisation error included.
    bool ready = false;
    // A failed set-up can show itself in two ways, as a false return or as the reporter's
    // EvalFault thrown from inside the error call. Both leave ready false.
    try {
        ready = ensureEnvironment();
    } catch (const EvalFault&) {
    }
    if (!ready) {
        result = "compiler initialization error";
    } else if (!compileExpression) {
        result = "not available";
    } else {
        try {
            // Must come before the Region. The cached unit has to outlive this call, and if it
            // were built inside the Region it would be released along with the expression's trees.
            TreeNode* context = lineContext(source, line);
            Region region(*this);
            TreeNode* tree = parseExpression(expression);
            auto bytes = compileExpression(supportPackage, className, tree, context);
            if (bytes) output->write(*bytes);
        } catch (const EvalFault& e) {
            result = e.what();
        } catch (const IOFault& e) {
            result = std::string("error writing to outStream: ") + e.what();
        }
    }
    return result;
}

// Queue D is not searched, as its units have already been generated. The current item is looked at
// separately because it has been taken off its queue. Missing queues, a null current item and
// records without a unit all count as no match.
bool CompileDriver::isPending(const std::string& fullName) {
    Name* wanted = Name::internByteArray(std::string_view(fullName));
    auto declares = [wanted](UnitRecord* item) {
        if (!item || !item->unit) return false;
        for (TreeNode* tree : item->unit->defs) {
            if (tree->tag != TreeTags::kClassDecl) continue;
            Symbol* s = static_cast<DeclNode*>(tree)->sym;
            // Names are interned, so comparing pointers is enough.
            if (s && s->kind == SymbolKinds::kClass && s->fullName() == wanted) return true;
        }
        return false;
    };
    for (QueueList* queue : {queueA.get(), queueB.get(), queueC.get()}) {
        if (!queue) continue;
        for (ListNode* n = queue->head; n; n = n->next)
            if (declares(static_cast<UnitRecord*>(n->value))) return true;
    }
    return declares(current);
}

std::vector<StoreRef> CompileDriver::getClassPath() {
    return CompilerContext::instance().classPath;
}

// Replaces the whole list in the one shared context, so the change is seen by everything that
// reads the context and not just by this driver.
void CompileDriver::setClassPath(std::vector<StoreRef> classPath) {
    CompilerContext::instance().classPath = std::move(classPath);
}

StoreRef CompileDriver::getSourceRoot() {
    return CompilerContext::instance().sourceRoot;
}

void CompileDriver::setSourceRoot(StoreRef sourceRoot) {
    CompilerContext::instance().sourceRoot = std::move(sourceRoot);
}

IErrorReporter* CompileDriver::getErrorReporter() {
    return Diagnostics::reporter();
}

// Lasts only until another service installs its own: compile, parseFile and both evaluation
// services each replace it.
void CompileDriver::setErrorReporter(IErrorReporter* reporter) {
    Diagnostics::setReporter(reporter);
}

// The text "a + b" is scanned as "a + b;". The current source is switched to the in-memory store
// so that errors refer to it, and it is left switched: evaluateExpression's guard puts the
// previous one back.
TreeNode* CompileDriver::parseExpression(const std::string& text) {
    auto store = std::make_shared<ByteArrayStore>("<expr>");
    // The host's text is UTF-8; the scanner reads the escaped form, as it reads any source.
    std::string bytes = TextCodec::toEscapedBytes(TextCodec::utf8ToString(text) + u";");
    try {
        store->write(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        Diagnostics::setCurrentSource(store);
        SourceScanner scanner(*store, CompilerContext::instance().sourceEncoding);
        TreeBuildingActions actions;
        SourceParser parser(&scanner, &actions);
        return parser.parseWholeExpression();
    } catch (const IOFault&) {
        // Turned into an internal fault so that evaluateExpression does not catch it as an IOFault
        // and describe it as an error writing the output.
        throw CompilerFault("parse");
    }
}

// Runs right after a unit's first check, before flattening turns nested classes into top-level
// ones, so it sees the classes as the source declares them. It is called whether or not the check
// found errors, which is why symbols are tested before use.
ClassSymbol* CompileDriver::unitClasses(CompilationUnitNode* unit) {
    if (!unit) return nullptr;
    ClassSymbol* package = unit->packageSymbol;
    ClassSymbol* result = ClassSymbol::newPackageSymbol(package ? package->name : nullptr,
                                                        package ? package->owner : nullptr);
    result->members = new Scope(nullptr, result);
    ClassFileManager* manager = CompilerContext::instance().classFileManager;
    // Goes from last to first: for declarations A and B, B is entered before A.
    for (auto it = unit->defs.rbegin(); it != unit->defs.rend(); ++it) {
        TreeNode* tree = *it;
        if (tree->tag == TreeTags::kClassDecl) {
            auto* declared = static_cast<ClassSymbol*>(static_cast<DeclNode*>(tree)->sym);
            if (!declared || declared->kind != SymbolKinds::kClass) continue;
            // The scope gets a copy, so entering it leaves the compiler's own symbol alone, and
            // the manager is told of both.
            ClassSymbol* copy = declared->copy();
            result->members->enter(copy);
            manager->classCompiled(declared, copy);
        } else if (tree->tag == TreeTags::kImport) {
            auto* import = static_cast<ImportNode*>(tree);
            // Only a single-type import whose class was found has a class type.
            Type* t = import->qualid ? import->qualid->type : nullptr;
            if (!t || t->tag != TypeTags::kClass || !t->typeSymbol) continue;
            ClassSymbol* imported = t->typeSymbol;
            // The alias takes the imported class's name and owner but the position of the import,
            // so it refers to the place in this source.
            ClassSymbol* alias = ClassSymbol::copyClassSymbol(imported->name, imported->owner);
            alias->position = import->position;
            result->members->enter(alias);
        }
    }
    return result;
}

// Only an IOFault becomes a false answer. With a reporter that throws, the error call itself
// leaves the function, so such callers must be ready for that as well.
bool CompileDriver::ensureEnvironment() {
    try {
        CompilerContext::instance().buildEnvironment();
        return true;
    } catch (const IOFault& e) {
        Diagnostics::error(0, MessageCatalog::m750, e.what());
        return false;
    }
}

}  // namespace kavo
