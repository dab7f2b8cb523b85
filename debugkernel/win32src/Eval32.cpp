// Loading the evaluator: the IDE's, or the ordinal-8 factory of the expression compiler library.
#include "Eval32.h"

#include <cstring>

#include "DbkClntOps.h"
#include "IDbk.h"

namespace dbk {

namespace {

EvalLibrary* library(IDbk* k) {
    return static_cast<EvalLibrary*>(k->compilerLib);
}

// The folder of the kernel library, with its trailing '\'; empty when unknown.
size_t kernelFolder(char* buf, size_t len) {
    DWORD n = GetModuleFileNameA(kernelModule(), buf, DWORD(len));
    if (n == 0 || n >= len) return 0;
    size_t cut = 0;
    for (size_t i = 0; i < n; ++i)
        if (buf[i] == '\\' || buf[i] == '/') cut = i + 1;
    buf[cut] = 0;
    return cut;
}

bool hasFolder(const char* name) {
    return std::strchr(name, '\\') || std::strchr(name, '/') || std::strchr(name, ':');
}

}  // namespace

HMODULE loadCompilerLibrary(DWORD* systemError) {
    char name[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("COMPILERDLL", name, sizeof name);
    if (n == 0 || n >= sizeof name) std::strcpy(name, "xtal32.dll");
    char path[2 * MAX_PATH];
    if (hasFolder(name)) {
        std::strcpy(path, name);
    } else {
        size_t cut = kernelFolder(path, MAX_PATH);
        if (cut == 0) {
            *systemError = ERROR_MOD_NOT_FOUND;
            return nullptr;
        }
        std::strcat(path, name);
    }
    HMODULE m = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    *systemError = m ? 0 : GetLastError();
    return m;
}

Eval32::~Eval32() {
    if (evaluator) {
        DbEval32* e = fetch();
        e->release();
        if (EvalLibrary* lib = library(dbk); lib && lib->currentHost == this)
            lib->currentHost = nullptr;
    }
}

DbkResult Eval32::load() {
    if (evaluator) return DbkResult::ok();
    if (DbkClntOps* c = dbk->client()) evaluator = c->newEvaluator(host());
    if (evaluator) return DbkResult::ok();
    if (EvalLibrary* lib = library(dbk)) {
        if (!lib->factory) {
            dbk->setLastError(ErrInfo::error(ERR_EVALUATOR));
            return DbkResult::error(ERR_EVALUATOR);
        }
        evaluator = lib->factory(host(), threadless);
        if (!evaluator) {
            dbk->setLastError(ErrInfo::error(ERR_EVALUATOR));
            return DbkResult::error(ERR_EVALUATOR);
        }
        lib->currentHost = this;
        return DbkResult::ok();
    }
    HMODULE module = nullptr;
    if (DbkClntOps* c = dbk->client()) module = static_cast<HMODULE>(c->getCompilerModule());
    DWORD err = 0;
    if (!module) module = loadCompilerLibrary(&err);
    if (!module) {
        dbk->setLastError(ErrInfo::osError(ERR_EVALUATOR, err));
        return DbkResult::error(ERR_EVALUATOR, true);
    }
    auto factory = reinterpret_cast<EvalFactory>(
        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(8))));
    if (!factory) {
        err = GetLastError();
        FreeLibrary(module);
        dbk->setLastError(ErrInfo::osError(ERR_EVALUATOR, err));
        return DbkResult::error(ERR_EVALUATOR, true);
    }
    evaluator = factory(host(), threadless);
    if (!evaluator) {
        FreeLibrary(module);
        dbk->setLastError(ErrInfo::error(ERR_EVALUATOR));
        return DbkResult::error(ERR_EVALUATOR);
    }
    dbk->compilerLib = new EvalLibrary{dbk, factory, module, this};
    return DbkResult::ok();
}

DbEval32* Eval32::fetch() {
    if (!evaluator) return nullptr;
    EvalLibrary* lib = library(dbk);
    if (lib) {
        evaluator->detachHost();
        if (lib->currentHost != this) {
            lib->currentHost = this;
            evaluator->setHost(host());
        }
    }
    return evaluator;
}

void Eval32::processStarted() {
    if (DbEval32* e = fetch()) e->processStarted();
}

void Eval32::invalidate() {
    if (DbEval32* e = fetch()) e->invalidate();
}

}  // namespace dbk
