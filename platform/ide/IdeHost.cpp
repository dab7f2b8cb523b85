// The IDE stand-in: library loading and callback objects.
#include "IdeHost.h"

namespace ide {

// Stores a copy, so the record outlives the call; result must not be null. Waiting code can notice
// a completion by watching done grow.
void IdeClient::commandDone(const dbk::ErrInfo* result) {
    done.push_back(*result);
}

dbk::DbkProcClntOps* IdeClient::newProcSink(dbk::DbkProc* proc) {
    adopted.push_back(proc);
    return nullptr;
}

void IdeClient::procDestroyed(dbk::DbkProc* proc) {
    destroyed.push_back(proc);
}

dbk::DbkThreadClntOps* IdeProcSink::threadCreated(int32_t) {
    return nullptr;
}

// Succeeds only when the library exports _DBKINITPROC. A missing _auxLine just leaves auxLine()
// null. After a failed entry lookup the module stays loaded until unload() or the destructor
// releases it.
bool IdeHost::load(const char* dll) {
    module_ = LoadLibraryA(dll);
    if (!module_) return false;
    init_ = reinterpret_cast<InitProc>(
        reinterpret_cast<void*>(GetProcAddress(module_, "_DBKINITPROC")));
    aux_ =
        reinterpret_cast<AuxLineProc>(reinterpret_cast<void*>(GetProcAddress(module_, "_auxLine")));
    return init_ != nullptr;
}

void IdeHost::unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    init_ = nullptr;
    aux_ = nullptr;
}

dbk::Dbk* IdeHost::init(dbk::DbkClntOps* client, uint32_t version) {
    return init_ ? init_(client, version) : nullptr;
}

}  // namespace ide
