// VmtFileCheck: records of the object types of a class compilation, the comparison with the
// files of earlier compilations and the files written in this run.
#include "VmtFileCheck.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "BE.h"
#include "ClassSymbol.h"
#include "CompilerFault.h"
#include "Console.h"
#include "Diagnostics.h"
#include "HostSystem.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "RunEndFault.h"
#include "SymbolNameRegistry.h"

namespace kavo {

namespace {

struct VmtRecord {
    bool named = false;
    std::string name;
    // The class whose layout this is (its full name), for the clash between classes.
    std::string className;
    std::string lines;
};

// What a class wrote into a file in this run.
struct Written {
    std::string className;
    std::string lines;
};

std::unordered_map<int32_t, VmtRecord>& records() {
    static std::unordered_map<int32_t, VmtRecord> table;
    return table;
}

std::unordered_map<std::string, Written>& written() {
    static std::unordered_map<std::string, Written> table;
    return table;
}

bool failed = false;

// The key of a file name: on a host whose file names ignore letter case, upper case.
std::string fileKey(const std::string& name) {
    std::string key = name;
    if (HostSystem::fileSeparator == '\\')
        for (char& ch : key)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return key;
}

// A name that stays one file in the current directory.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char ch : name)
        if (ch < 32 || ch == '/' || ch == '\\' || ch == ':') return false;
    return true;
}

// The whole file, or none when it cannot be read.
std::optional<std::string> readWhole(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) return std::nullopt;
    return bytes;
}

void writeError(const std::string& file, const std::string& reason) {
    Diagnostics::error(0, MessageCatalog::m701, file, reason);
    failed = true;
}

}  // namespace

void VmtFileCheck::startRun() {
    records().clear();
    written().clear();
    failed = false;
}

void VmtFileCheck::endCompilation() {
    records().clear();
}

void VmtFileCheck::newVmtRecord(int32_t type) {
    records()[type] = VmtRecord{};
    Console::println("allocating vmt");
}

void VmtFileCheck::openVmtFile(int32_t type, int32_t symbol) {
    std::string name = BE::symbolName(symbol);
    auto it = records().find(type);
    if (it != records().end()) {
        it->second.named = true;
        it->second.name = name;
        Symbol* c = SymbolNameRegistry::javaSymbol(symbol);
        it->second.className = c != nullptr && c->fullName() != nullptr ? c->fullName()->str() : name;
    }
    Console::println("creating vmt file: " + name);
}

void VmtFileCheck::writeVmtEntry(int32_t type, int32_t symbol) {
    auto it = records().find(type);
    if (it == records().end()) return;
    it->second.lines += BE::symbolName(symbol);
    it->second.lines += "\r\n";
}

void VmtFileCheck::closeVmtFile(int32_t type) {
    auto it = records().find(type);
    if (it == records().end()) return;
    VmtRecord record = std::move(it->second);
    records().erase(it);
    // Every object type is bound to its symbol before its table is complete.
    if (!record.named) throw CompilerFault("assertion failed");
    const std::string old = record.name + kExtension;
    if (failed) return;
    Console::println("closing vmt file: " + old);
    if (!isPlainFileName(record.name)) {
        writeError(old, "not a plain file name");
        return;
    }
    std::string key = fileKey(record.name);
    auto earlier = written().find(key);
    if (earlier != written().end() && earlier->second.className != record.className &&
        earlier->second.lines != record.lines) {
        writeError(old, "the classes " + earlier->second.className + " and " + record.className +
                            " share this file but not their instance fields");
        return;
    }
    std::optional<std::string> previous;
    switch (HostSystem::fileKind(old)) {
        case HostSystem::FileKind::Directory:
            writeError(old, "a directory of that name is in the way");
            return;
        case HostSystem::FileKind::File:
            previous = readWhole(old);
            if (!previous) {
                Diagnostics::error(0, MessageCatalog::m700, old);
                failed = true;
                return;
            }
            break;
        case HostSystem::FileKind::Missing:
            break;
    }
    // The new list under a name of its own; an existing file of that name is never touched.
    std::string fresh;
    for (int n = 0;; ++n) {
        fresh = old + "-new" + (n == 0 ? std::string() : std::to_string(n));
        HostSystem::NewFileResult r = HostSystem::writeNewFile(fresh, record.lines);
        if (r == HostSystem::NewFileResult::Created) break;
        if (r == HostSystem::NewFileResult::Failed || n == 999) {
            writeError(fresh, "the file cannot be created");
            return;
        }
    }
    if (previous && *previous != record.lines)
        throw RunEndFault(std::string(kPanicText) + "\nthe new field list " + fresh +
                              " differs from " + old,
                          -1);
    if (!HostSystem::replaceFile(fresh, old)) {
        std::remove(fresh.c_str());
        writeError(old, "the file cannot be replaced");
        return;
    }
    written()[key] = Written{record.className, std::move(record.lines)};
}

}  // namespace kavo
