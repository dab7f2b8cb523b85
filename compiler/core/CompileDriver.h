// CompileDriver: runs a compilation: parses and declares each source, then pushes the units
// through the phase loop (complete; check and generate; flatten inner classes; lower to native
// code); compiles missing classes on demand and serves a host as ICompilerService.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CompileArena.h"
#include "ICompilerService.h"
#include "IMissingClassCompiler.h"
#include "QueueList.h"

namespace kavo {

class DeclarationArena;
class DeferredBodies;

class CompilationUnitNode;
class TreeNode;
class UnitRecord;

class CompileDriver : public ICompilerService, public IMissingClassCompiler {
  public:
    CompileDriver();

    // Phase A: completes the item's unit (clearing ok when that reports errors), queues it for B.
    virtual void enterPhase(UnitRecord* item);
    // Phase B: checks the unit; an ok unit of an error-free run is generated, or queued for
    // flattening when it holds nested classes (and for native lowering with -native).
    virtual void checkPhase(const StoreRef& outputDirectory, UnitRecord* item);
    // The phase loop over the four queues; results (may be null) get each command-line
    // source's result at its first check.
    virtual void runPhases(const StoreRef& outputDirectory, std::vector<ClassSymbol*>* results);

    std::vector<ClassSymbol*> compile(const std::vector<StoreRef>& sources,
                                      const StoreRef& outputDirectory,
                                      IErrorReporter* reporter) override;
    ClassSymbol* compileFile(const StoreRef& source, const StoreRef& outputDirectory,
                             IErrorReporter* reporter) override;
    ObjectBuffer* parseFile(const StoreRef& source, ParserActions* actions,
                            IErrorReporter* reporter) override;
    // Called by StoreView when the class path holds a class only as a ".java" file: parses,
    // declares and completes it; throws RecompileFault when that reports errors.
    void compileMissingClass(const StoreRef& source) override;
    // The statement context of a source line for debugger expressions (error 800 when none).
    virtual TreeNode* lineContext(const StoreRef& source, int line);
    Symbol* compileForEvaluation(const StoreRef& source, int position) override;
    ClassSymbol* loadClassWithPool(const std::string& name) override;
    std::optional<std::string> evaluateExpression(const std::string& supportPackage,
                                                  const std::string& className,
                                                  const std::string& expression,
                                                  const StoreRef& source, int line,
                                                  const StoreRef& output) override;
    // A unit in queue A, B or C, or the current item's, declares a top-level class of that
    // full name.
    virtual bool isPending(const std::string& fullName);
    std::vector<StoreRef> getClassPath() override;
    void setClassPath(std::vector<StoreRef> classPath) override;
    StoreRef getSourceRoot() override;
    void setSourceRoot(StoreRef sourceRoot) override;
    IErrorReporter* getErrorReporter() override;
    void setErrorReporter(IErrorReporter* reporter) override;

    // The source's top-level trees with the given actions; null after error 111, 112 or 700.
    ObjectBuffer* parseUnit(const StoreRef& source, ParserActions* actions);
    // The same, the parser deferring bodies to `deferred` (none: no deferring).
    ObjectBuffer* parseUnit(const StoreRef& source, ParserActions* actions,
                            DeferredBodies* deferred);
    // Parses the source into a unit ("  compiling " line, -verbose timing); null on failure.
    CompilationUnitNode* parseSource(const StoreRef& source);
    // One expression of UTF-8 text (";" appended) from the in-memory source "<expr>".
    TreeNode* parseExpression(const std::string& text);
    // The result of a compiled unit: a package symbol holding copies of its classes and
    // single-type imports; null for no unit.
    ClassSymbol* unitClasses(CompilationUnitNode* unit);
    // Builds the predefined environment once; reports 750 and answers false when it fails.
    bool ensureEnvironment();

    // Inner-class flattening of a unit (nested classes become top-level classes) and native
    // lowering of a generated unit; installed at start-up by the phases that provide them.
    static void (*flattenUnit)(CompilationUnitNode* unit);
    static void (*lowerUnit)(CompilationUnitNode* unit);
    // Called as each compile starts, so that the native lowering forgets the compile before
    // (its trace is opened again at the compile's first lowered unit); none when unset.
    static void (*beginCompile)();
    // The debugger-expression compiler's operations, installed at start-up by that compiler:
    // the symbol named at a packed position of a checked unit, the statement context of a
    // line, and the class file of an expression in such a context (none after errors).
    static Symbol* (*findTreeAt)(CompilationUnitNode* unit, int position);
    static TreeNode* (*findStatementAtLine)(CompilationUnitNode* unit, int line);
    static std::optional<std::vector<uint8_t>> (*compileExpression)(
        const std::string& supportPackage, const std::string& className, TreeNode* expression,
        TreeNode* context);

    // Compiles defer method and initializer bodies to each unit's check (see deferBodies);
    // tests clear it to compare with every body read once.
    bool deferringBodies = true;

  private:
    std::unique_ptr<QueueList> queueA;
    std::unique_ptr<QueueList> queueB;
    std::unique_ptr<QueueList> queueC;
    std::unique_ptr<QueueList> queueD;
    UnitRecord* current = nullptr;
    bool insideComplete = false;
    CompilationUnitNode* cachedUnit = nullptr;
    StoreRef cachedSource;
    // The reporters of the two debugger services, kept while installed in Diagnostics.
    std::unique_ptr<IErrorReporter> evaluationReporter;

    // Set during a compile (not for the line context or an evaluation, whose trees are read
    // after checking): the parser defers method and initializer bodies to each unit's check.
    bool deferBodies = false;

    // The compile-arena region of the cached line context (open only while it is built).
    std::optional<CompileArena::Mark> cacheRegion;
    // The declaration arena of the compile, line context or evaluation under way; a compile on
    // demand declares into it too.
    DeclarationArena* declarations = nullptr;

    // A compile-arena region over one compile or evaluation: given back when it ends.
    class Region;

    void makeQueues();
    // Drops what the driver and the declaration phases keep of a region's objects, then releases
    // the region.
    void endRegion(const CompileArena::Mark& start);
    // Releases the cached line context.
    void releaseCache();
    // The start of a compile (not of a compile on demand inside one): fresh queues, and nothing
    // an earlier compile in this process left behind is taken for this one's.
    void startCompile();
    // Gives back the trees of the unit's deferred bodies once no later phase reads them.
    static void releaseBodies(UnitRecord* item);
    // Gives back the declarations of earlier compiles that nothing reaches any more.
    static void collectDeclarations();
};

}  // namespace kavo
