// The Java inspector's interface slots: each guarded, each over the portable inspector.
#include "JavaInspect.h"

#include <cstring>

#include "DbkLock.h"
#include "JavaThread.h"

namespace dbk {

namespace {

// Answers the IDE's inspector calls by passing them to a JavaInspector and turning its texts,
// positions and result codes into the interface's plain forms. Texts leave through copyOut, which
// cuts them to len - 1 characters, adds the zero and returns the count copied: ten characters into
// a buffer of 5 give 4. Calls that compute or change something hold DbkLock meanwhile.
int32_t copyOut(const std::string& s, char* buf, int32_t len) {
    if (!buf || len <= 0) return 0;
    size_t n = s.size() < size_t(len - 1) ? s.size() : size_t(len - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return int32_t(n);
}

}  // namespace

// The thread must not be null, since its proc is read at once; the inspector's ownership moves in
// here.
JavaInspect::JavaInspect(JavaThread* t, std::unique_ptr<JavaInspector> i)
    : IInspect(t, t->proc), java(t), insp(std::move(i)) {}

int32_t JavaInspect::kind() {
    return insp->kind();
}

uint32_t JavaInspect::flags() {
    DbkLock lock(java->dbk, "IInspect32::flags");
    return uint32_t(insp->flags());
}

int32_t JavaInspect::memberCount() {
    DbkLock lock(java->dbk, "IInspect32::memberCount");
    return int32_t(insp->memberCount());
}

int32_t JavaInspect::titleLine(char* buf, int32_t len) {
    return copyOut(insp->title(), buf, len);
}

int32_t JavaInspect::typeName(char* buf, int32_t len) {
    DbkLock lock(java->dbk, "IInspect32::value");
    return copyOut(insp->typeName(), buf, len);
}

int32_t JavaInspect::value(char* buf, int32_t len) {
    // Of the locks here, only this one is also given the thread's noLock state.
    DbkLock lock(java->dbk, "IInspect32::value", java->noLock());
    return copyOut(insp->value(), buf, len);
}

int32_t JavaInspect::originalString(char* buf, int32_t len) {
    return copyOut(insp->path(), buf, len);
}

int32_t JavaInspect::errStr(char* buf, int32_t len) {
    // Leaves an empty, terminated string in the buffer and returns 0.
    return copyOut("", buf, len);
}

DbkResultWord JavaInspect::setIspectRange(int32_t start, int32_t count) {
    DbkLock lock(java->dbk, "JavaInspector::setIspectRange");
    insp->setRange(start, count);
    return DbkResult::ok();
}

int32_t JavaInspect::inspectRangeIndex() {
    return insp->rangeStart();
}

DbkSrcPos JavaInspect::objectSourcePos() {
    const JavaPosition& p = insp->position();
    return {p.file, p.line, p.table};
}

DbkResultWord JavaInspect::getMember(int32_t n, char* name, int32_t nameLen, char* val,
                                     int32_t valLen) {
    DbkLock lock(java->dbk, "IInspect32::getMember");
    JavaInspector::Member m;
    // The sign is tested before the cast, which would turn -1 into 4294967295. On failure neither
    // buffer is written.
    if (n < 0 || insp->getMember(uint32_t(n), m) != 0) return DbkResult::error(ERR_EVAL);
    copyOut(m.name, name, nameLen);
    copyOut(m.value, val, valLen);
    return DbkResult::ok();
}

DbkResultWord JavaInspect::refreshInspector() {
    DbkLock lock(java->dbk, "JavaInspector::refreshInspector");
    return DbkResultWord(insp->refresh());
}

int32_t JavaInspect::verifyInspector() {
    DbkLock lock(java->dbk, "JavaInspector::refreshInspector");
    return insp->refresh();
}

DbkResultWord JavaInspect::changeInspectValue(const char* text) {
    DbkLock lock(java->dbk, "JavaInspector::changeInspectValue");
    // A null text is passed on as an empty one.
    return DbkResultWord(insp->changeValue(text ? text : ""));
}

void JavaInspect::setOptions(uint32_t o) {
    DbkLock lock(java->dbk, "JavaInspector::setOptions");
    // The whole word goes along beside the decoded bits: 0x9 asks for supers and hexadecimal,
    // without interfaces.
    insp->setOptions((o & INCLUDE_SUPERS) != 0, (o & INCLUDE_INTERFACES) != 0, int32_t(o), 0,
                     (o & HEX) != 0);
}

}  // namespace dbk
