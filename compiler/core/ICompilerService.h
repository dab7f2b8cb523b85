// ICompilerService: what a host of the compiler calls: compile and parse sources, the debugger
// services, class path, source root and reporter.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "IErrorReporter.h"

namespace kavo {

class ClassSymbol;
class IStoreEntry;
class ObjectBuffer;
class ParserActions;
class Symbol;
using StoreRef = std::shared_ptr<IStoreEntry>;

class ICompilerService {
  public:
    virtual ~ICompilerService() = default;
    // Compiles the sources into the output directory (null: beside each source), reporting to
    // the reporter. One result per source: a package symbol whose members are copies of the
    // unit's classes and single-type imports, or null when the source did not get that far.
    virtual std::vector<ClassSymbol*> compile(const std::vector<StoreRef>& sources,
                                              const StoreRef& outputDirectory,
                                              IErrorReporter* reporter) = 0;
    // compile of one source; its single result.
    virtual ClassSymbol* compileFile(const StoreRef& source, const StoreRef& outputDirectory,
                                     IErrorReporter* reporter) = 0;
    // Parses the source with the caller's actions; the top-level trees, or null.
    virtual ObjectBuffer* parseFile(const StoreRef& source, ParserActions* actions,
                                    IErrorReporter* reporter) = 0;
    // Compiles the source (class files go nowhere) and answers the symbol named at the packed
    // position, or null.
    virtual Symbol* compileForEvaluation(const StoreRef& source, int position) = 0;
    // The class with its constant pool kept.
    virtual ClassSymbol* loadClassWithPool(const std::string& name) = 0;
    // Compiles the expression in the context of the source's line into a class written to the
    // output entry; answers an error text, or none on success.
    virtual std::optional<std::string> evaluateExpression(const std::string& supportPackage,
                                                          const std::string& className,
                                                          const std::string& expression,
                                                          const StoreRef& source, int line,
                                                          const StoreRef& output) = 0;
    virtual std::vector<StoreRef> getClassPath() = 0;
    virtual void setClassPath(std::vector<StoreRef> classPath) = 0;
    virtual StoreRef getSourceRoot() = 0;
    virtual void setSourceRoot(StoreRef sourceRoot) = 0;
    virtual IErrorReporter* getErrorReporter() = 0;
    virtual void setErrorReporter(IErrorReporter* reporter) = 0;
};

}  // namespace kavo
