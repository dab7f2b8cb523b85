// InternalErrorBackEnd: every entry point raises java.lang.InternalError.
#include "InternalErrorBackEnd.h"

#include "JavaInternalError.h"

namespace kavo {

// Supplies the code generator that is in use until another is installed, and that comes back when
// install() is given null. Each entry point throws JavaInternalError at once, without reading its
// arguments or keeping any state, so the order of calls makes no difference. BE checks arguments
// first, which means a bad handle is reported by BE and only a call that passes those checks ends
// here. The parameters are unnamed because nothing uses them, and the functions with a result need
// no return statement because the throw always leaves them.
int32_t InternalErrorBackEnd::genLong(int64_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genDouble(double) {
    throw JavaInternalError();
}
// The Symbol pointer and the name view are never touched, so a null pointer or an empty name gives
// the same error as any other call.
int32_t InternalErrorBackEnd::genSym(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, Symbol*,
                                     std::string_view, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::extraQuery1(int32_t) {
    throw JavaInternalError();
}
// With no result to return, an exception is the only way this call can tell its caller that
// nothing was added.
void InternalErrorBackEnd::addImportedSymbol(int32_t, int32_t) {
    throw JavaInternalError();
}
// The throw leaves before there is a result, so BE's check for a non-zero result is not reached.
int32_t InternalErrorBackEnd::typeOf(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::methodSlot(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::methodProc(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genStringConst(int32_t, std::string_view, int32_t) {
    throw JavaInternalError();
}
// BE names the type's VMT file only after this call returns, so with this generator that step does
// not happen, even with -checkvmt.
void InternalErrorBackEnd::setSymbol(int32_t, int32_t) {
    throw JavaInternalError();
}
// Throws instead of returning 0, since 0 would tell the caller that the type exists but has no
// symbol yet.
int32_t InternalErrorBackEnd::typeSymbol(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genOrdType(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genRealType(int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genLStringType() {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genVoidType() {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genPointerType(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genArrayType(int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
// No handle is produced, so BE has no type to attach a VMT record to.
int32_t InternalErrorBackEnd::genObjectType(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::setAncestor(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::addField(int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::pointerTarget(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::extraQuery2(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::newSlot(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::newAdr(int32_t, int32_t) {
    throw JavaInternalError();
}
// As with genObjectType, the BE step that follows, here closing and comparing the VMT file, is not
// reached.
void InternalErrorBackEnd::addVMT(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::VMT(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::instanceSize(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::extraQuery3(int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genProcedureType(int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::addLocalSymbol(int32_t, int32_t) {
    throw JavaInternalError();
}
// Takes no arguments, so BE has nothing to reject and the call always ends in this error.
int32_t InternalErrorBackEnd::genUnit() {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::setUnitSymbol(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::addUsedUnit(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::addGlobalSymbol(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::setMainSymbol(int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genConstNode(int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
// A 0 type, or a 0 left operand where one is required, is stopped by BE earlier and does not show
// up as this error.
int32_t InternalErrorBackEnd::genOpNode(int32_t, int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genFldNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                         int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genStmtNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genIfNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genLoopNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genCForNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t) {
    throw JavaInternalError();
}
// The signature must match the base class in all nine parameter types; with one missing, this
// would no longer override the entry point.
int32_t InternalErrorBackEnd::genCaseNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genOnNode(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genCaseAlt(int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
int32_t InternalErrorBackEnd::genCaseLabel(int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::setLabel(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::refLabel(int32_t) {
    throw JavaInternalError();
}
// Throwing keeps a caller from taking a made-up handle for the joined list and building on it.
int32_t InternalErrorBackEnd::stmtConcat(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::setLeft(int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::setRight(int32_t, int32_t) {
    throw JavaInternalError();
}
// The source path is not opened or looked at, so this error says nothing about whether the file
// exists.
void InternalErrorBackEnd::beginCompilation(std::string_view, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::beginUnit(int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::genFunction(int32_t, int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
// BE's work after this call, flushing the trace and emptying the name registry, depends on a
// normal return, which this generator never gives.
void InternalErrorBackEnd::endCompilation(int32_t, int32_t, int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::makeMain(int32_t) {
    throw JavaInternalError();
}
void InternalErrorBackEnd::makeRoot(int32_t) {
    throw JavaInternalError();
}
// The last entry point in the order set by BackEndNatives; keeping the same order here makes it
// easy to compare the two lists when one changes.
void InternalErrorBackEnd::makeImplemented(int32_t, int32_t) {
    throw JavaInternalError();
}

}  // namespace kavo
