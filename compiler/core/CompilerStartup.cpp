// CompilerStartup: the explicit, ordered initialisation of kavo's static state.
#include "CompilerStartup.h"

#include "BE.h"
#include "ClassFileManager.h"
#include "CodeGenState.h"
#include "CompileDriver.h"
#include "CompilerContext.h"
#include "CompilerMain.h"
#include "CompilerUtil.h"
#include "Console.h"
#include "ExpressionCompiler.h"
#include "GenOperand.h"
#include "InnerClassFlattener.h"
#include "MessageCatalog.h"
#include "MethodSymbol.h"
#include "Name.h"
#include "NameResolver.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "Scope.h"
#include "SlotObject.h"
#include "SourceScanner.h"
#include "TreeFactory.h"

namespace kavo {

void CompilerStartup::initStatics() {
    static bool done = false;
    if (done) return;
    done = true;
    Console::initStatics();
    // The slot registry and the name pool come first: every later table holds names.
    SlotObject::initStatics();
    Name::initStatics();
    // The message catalogue, localised from KAVO.properties unless user.language is "en".
    MessageCatalog::initStatics();
    // Predefined names of the utilities and symbols, and the scope tables' end marker.
    CompilerUtil::init();
    Symbol::init();
    MethodSymbol::init();
    Scope::init();
    TreeFactory::init();
    // The scanner's operator and keyword tables and its source buffer.
    SourceScanner::init();
    // The single context with its options record, source encoding and source root.
    CompilerContext::initStatics();
    // The class-file service: attribute names, then the one manager of the run.
    ClassFileManager::initClass();
    static ClassFileManager manager;
    CompilerContext::instance().classFileManager = &manager;
    // Code generation: the stack-effect table, then the shared operand items and the trees'
    // load and drop hooks.
    CodeGenState::initClass();
    GenOperand::initClass();
    // The debugger services' searches and expression compiler.
    ExpressionCompiler::initClass();
    // Name resolution's shared lookup failures.
    NameResolver::initStatics();
    // The phase loop's queue C: inner-class flattening.
    CompileDriver::flattenUnit = InnerClassFlattener::flattenUnit;
    // The command line's own statics; a failing run writes out the native path's trace first.
    CompilerMain::initStatics();
    CompilerMain::beforeFailure = BE::flushTrace;
    // The native path's transformer.
    NativeTransformer::initStatics();
    // The phase loop's queue D: native lowering.
    NativeLowering::initStatics();
    CompileDriver::lowerUnit = NativeLowering::lowerCompilationUnit;
    CompileDriver::beginCompile = NativeLowering::resetRun;
}

}  // namespace kavo
