// Symbol-table fields and the text copy used for every text handed to the IDE.
#include "ISymTab.h"

#include <cstring>

namespace dbk {

int32_t copyText(const char* text, char* buf, int32_t len) {
    if (!buf || len <= 0) return 0;
    int32_t n = 0;
    if (text)
        while (n < len - 1 && text[n]) buf[n] = text[n], ++n;
    buf[n] = 0;
    return n;
}

ISymTab::ISymTab(IProc* p, int32_t k, const char* name, int32_t idx)
    : index(idx), kind(k), proc(p) {
    copyText(name, moduleName, sizeof moduleName);
}

int32_t ISymTab::getModuleName(char* buf, int32_t len) {
    return copyText(moduleName, buf, len);
}

}  // namespace dbk
