// ClassFileManager: class-path splitting, class and package symbols, finding and loading classes.
#include "ClassFileManager.h"

#include <chrono>

#include "ClassFormatFault.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "Console.h"
#include "DeclarationArena.h"
#include "FileEntry.h"
#include "Name.h"
#include "RuntimeProperties.h"
#include "Scope.h"
#include "StoreBase.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "ZipStore.h"

namespace kavo {

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    std::string_view x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// The text before and after the last "." of a full name.
Name* packagePart(Name* fullName) {
    int32_t dot = fullName->lastIndexOf('.');
    return dot < 0 ? nullptr : fullName->substring(0, dot);
}

Name* simplePart(Name* fullName) {
    return fullName->substring(fullName->lastIndexOf('.') + 1, fullName->length());
}

}  // namespace

ClassFileManager::ClassFileManager() : readBuffer(32768), argumentTypes() {
    argumentTypes.reserve(20);
    bodyBuffer.resize(65536);
    fileBuffer.resize(65536);
}

std::vector<StoreRef> ClassFileManager::splitClassPath(const std::string& path) {
    std::vector<StoreRef> entries;
    std::string sep = RuntimeProperties::pathSeparator();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(sep, start);
        if (end == std::string::npos) end = path.size();
        std::string piece = path.substr(start, end - start);
        if (!piece.empty()) {
            if (endsWith(piece, ".zip") || endsWith(piece, ".jar"))
                entries.push_back(ZipStore::make(piece));
            else
                entries.push_back(FileEntry::make(piece));
        }
        start = end + sep.size();
    }
    return entries;
}

std::string ClassFileManager::nameToPath(Name* fullName) {
    if (fullName == nullptr || fullName->length() == 0) return "";
    std::string path = fullName->str();
    const char separator = RuntimeProperties::fileSeparator()[0];
    for (char& c : path)
        if (c == '.') c = separator;
    return path;
}

void ClassFileManager::formatError(const std::string& text) {
    throw ClassFormatFault(text);
}

void ClassFileManager::limitExceeded(const std::string& limit) {
    formatError(limit + " exceeded");
}

StoreRef ClassFileManager::findClassFile(const std::string& fileName,
                                         const std::vector<StoreRef>& path) {
    bool print = CompilerContext::instance().options.printSearch;
    if (print) Console::println("looking for " + fileName);
    for (const StoreRef& entry : path) {
        if (print) Console::println(" in " + entry->toString());
        if (StoreRef hit = entry->lookup(fileName)) return hit;
    }
    return nullptr;
}

ClassSymbol* ClassFileManager::findQueuedClass(Name* fullName) {
    auto& classes = CompilerContext::instance().classes;
    auto it = classes.find(fullName);
    if (it != classes.end()) return it->second;
    for (auto p = pending.rbegin(); p != pending.rend(); ++p)
        if ((*p)->fullName() == fullName) return *p;
    return nullptr;
}

ClassSymbol* ClassFileManager::enterClass(Name* fullName) {
    if (fullName == nullptr) return nullptr;
    // A source class of an earlier compile that is loaded again belongs to the declaration that
    // needs it (see getClass).
    DeclarationArena* declaring =
        DeclarationArena::current() ? DeclarationArena::current() : declaringArena;
    // What the class path gives is shared by every later compile: run-arena memory.
    DeclarationArena::Use runLong(nullptr);
    if (ClassSymbol* found = findQueuedClass(fullName)) {
        if (found->type != nullptr && found->type->tag == TypeTags::kPackage)
            formatError("package and class with same name: " + fullName->str());
        if (auto stale = staleSources.find(found); stale != staleSources.end()) {
            const bool declaredAgain = found->members != stale->second;
            staleSources.erase(stale);
            if (!declaredAgain) {
                // Back to a class that was only entered: loaded when getClass drains pending.
                found->flags = 0;
                found->owner = getPackage(packagePart(fullName));
                found->superclass = nullptr;
                found->interfaces.clear();
                {
                    // Its members go with the declaration that needs it: a service that loads
                    // its earlier sources' classes again and again keeps only the latest.
                    DeclarationArena::Use into(declaring);
                    found->members = new Scope(nullptr, found);
                    DeclarationArena::noteClass(found);
                    if (declaring) reloading[found] = {declaring, found->members};
                }
                found->sourceFileName = found->sourcePath = nullptr;
                found->constantPool = nullptr;
                pending.push_back(found);
            }
        }
        return found;
    }
    ClassSymbol* c =
        ClassSymbol::newClassSymbol(0, simplePart(fullName), getPackage(packagePart(fullName)));
    c->members = new Scope(nullptr, c);
    pending.push_back(c);
    return c;
}

ClassSymbol* ClassFileManager::getClass(Name* fullName) {
    struct Declaring {
        ClassFileManager& manager;
        DeclarationArena* saved;
        ~Declaring() { manager.declaringArena = saved; }
    } declaring{*this, declaringArena};
    if (DeclarationArena::current()) declaringArena = DeclarationArena::current();
    DeclarationArena::Use runLong(nullptr);
    ClassSymbol* c = enterClass(fullName);
    try {
        std::vector<ClassSymbol*> loaded;
        while (!pending.empty()) {
            ClassSymbol* p = pending.back();
            pending.pop_back();
            CompilerContext::instance().classes[p->fullName()] = p;
            // A class reset by enterClass is read into the arena its member scope is in (which
            // stays while the scope is the class's).
            DeclarationArena* into = nullptr;
            if (auto r = reloading.find(p); r != reloading.end()) {
                if (p->members == r->second.second) into = r->second.first;
                reloading.erase(r);
            }
            DeclarationArena::Use reading(into);
            loadClass(p);
            loaded.push_back(p);
        }
        // Every superclass of these classes is loaded now.
        for (ClassSymbol* p : loaded) breakSuperclassCycle(p);
    } catch (const ClassFormatFault&) {
        throw;
    } catch (const IOFault& e) {
        throw ClassFormatFault(e.what());
    }
    return c;
}

// Class files from separate builds can name superclasses that lead back to where they started:
// the first class met twice on c's chain is made a direct subclass of java.lang.Object without
// interfaces, as a source class in a cycle is, and is queued for reporting.
void ClassFileManager::breakSuperclassCycle(ClassSymbol* c) {
    std::unordered_set<ClassSymbol*> seen;
    for (ClassSymbol* s = c; s != nullptr; s = s->superclass) {
        if (seen.insert(s).second) continue;
        auto& classes = CompilerContext::instance().classes;
        auto object = classes.find(Name::internByteArray(std::string_view("java.lang.Object")));
        s->superclass = object != classes.end() && object->second != s &&
                                object->second->kind == SymbolKinds::kClass
                            ? object->second
                            : nullptr;
        s->interfaces.clear();
        cyclicClasses.push_back(s);
        return;
    }
}

void ClassFileManager::loadClass(ClassSymbol* c) {
    CompilerContext& context = CompilerContext::instance();
    auto started = std::chrono::steady_clock::now();
    std::string path = nameToPath(c->fullName());
    std::string fileName = path + ".class";
    StoreRef entry;
    if (c->fullName()->indexOf('.') == c->fullName()->length() && context.sourceRoot)
        entry = context.sourceRoot->lookup(fileName);
    if (!entry) entry = findClassFile(fileName, context.classPath);
    if (!entry) {
        StoreRef source = findClassFile(path + ".java", context.classPath);
        if (source && dynamic_cast<StoreBase*>(source.get()) != nullptr) return;
        context.classes.erase(c->fullName());
        formatError("file " + fileName + " not found");
    }
    if (context.options.verbose) {
        Console::print("[loading " + entry->getPath().value_or(entry->toString()) + " ");
        Console::flush();
    }
    auto bytes = entry->readAll();
    if (!bytes) formatError("file " + fileName + " not found");
    readClassBytes(c, std::move(*bytes));
    if (context.options.verbose) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
        Console::println(std::to_string(ms) + "ms]");
    }
}

ClassSymbol* ClassFileManager::getPackage(Name* fullName) {
    if (fullName == nullptr) return TypeEnvironment::rootPackage;
    DeclarationArena::Use runLong(nullptr);
    auto& classes = CompilerContext::instance().classes;
    auto it = classes.find(fullName);
    if (it != classes.end()) {
        if (it->second->kind != SymbolKinds::kPackage)
            formatError("package and class with same name: " + fullName->str());
        return it->second;
    }
    ClassSymbol* p =
        ClassSymbol::newPackageSymbol(simplePart(fullName), getPackage(packagePart(fullName)));
    classes[fullName] = p;
    return p;
}

void ClassFileManager::beginCompile() {
    // A package keeps its symbol; its members are listed afresh, classes already entered or
    // loaded included (they stay in CompilerContext.classes).
    for (auto& [package, found] : packageFound) {
        if (package->members != TypeEnvironment::emptyScope)
            listedScopes[package] = package->members;
        package->members = TypeEnvironment::emptyScope;
    }
    packageFound.clear();
    // Source classes keep their symbols too, so that every type that names one stays the same.
    staleSources.clear();
    for (auto& [fullName, c] : CompilerContext::instance().classes)
        if (c->kind == SymbolKinds::kClass && c->sourcePath != nullptr)
            staleSources[c] = c->members;
}

bool ClassFileManager::loadPackage(ClassSymbol* p) {
    DeclarationArena::Use runLong(nullptr);
    // A package once listed keeps its member scope; the answer is remembered with it, so an
    // import of a missing package is reported on every use, not only the first.
    if (p->members != nullptr && p->members != TypeEnvironment::emptyScope) {
        auto it = packageFound.find(p);
        return it == packageFound.end() || it->second;
    }
    Scope* earlier = nullptr;
    if (auto it = listedScopes.find(p); it != listedScopes.end()) {
        earlier = it->second;
        listedScopes.erase(it);
    }
    p->members = earlier && earlier->clear() ? earlier : new Scope(nullptr, p);
    bool exists = false;
    auto enterNamed = [this, p](Name* name) {
        if (p->members->lookup(name)->scope == nullptr) p->members->enter(placeholder(p, name));
    };
    std::string dir = nameToPath(p->fullName());
    for (const StoreRef& entry : CompilerContext::instance().classPath) {
        StoreRef child = dir.empty() ? entry : entry->child(dir);
        if (!child) continue;
        auto names = child->list();
        if (!names) continue;
        exists = true;
        for (const std::string& n : *names)
            if (endsWith(n, ".class"))
                enterNamed(Name::internByteArray(std::string_view(n).substr(0, n.size() - 6)));
    }
    // An earlier compile's source class counts only where the listing above still finds it.
    // A class owned by a package has a full name under that package's, so the table's index
    // by package holds every candidate.
    auto& classes = CompilerContext::instance().classes;
    Name* packageName = p == TypeEnvironment::rootPackage ? nullptr : p->fullName();
    for (Name* fullName : classes.namesIn(packageName)) {
        auto it = classes.find(fullName);
        if (it == classes.end()) continue;
        ClassSymbol* s = it->second;
        if (s->kind == SymbolKinds::kClass && s->owner == p && !staleSources.count(s))
            enterNamed(s->name);
    }
    packageFound[p] = exists;
    return exists;
}

ClassSymbol* ClassFileManager::placeholder(ClassSymbol* p, Name* name) {
    DeclarationArena::Use runLong(nullptr);
    ClassSymbol*& c = placeholders[p][name];
    if (!c) {
        c = ClassSymbol::newClassSymbol(0, name, p);
    } else if (c->scope != p->members) {
        // Still linked into a listing the package has left: that scope is no longer searched.
        c->scope = nullptr;
    }
    return c;
}

}  // namespace kavo
