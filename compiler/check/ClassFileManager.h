// ClassFileManager: class-path splitting, class and package lookup, class-file reading and writing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "IStoreEntry.h"

namespace kavo {

class ClassSymbol;
class DeclarationArena;
class CodeBuffer;
class ConstantPoolBuilder;
class MethodSymbol;
class Name;
class Scope;
class SlotObject;
class Symbol;
class Type;
class VariableSymbol;

class ClassFileManager {
  public:
    ClassFileManager();
    virtual ~ClassFileManager() = default;
    // Interns the attribute and descriptor names. Called once at start-up.
    static void initClass();
    // The pieces of a path-separated list: ".zip"/".jar" pieces as archives, others as files.
    static std::vector<StoreRef> splitClassPath(const std::string& path);
    // The relative file path of a class or package ("." becomes the file separator).
    static std::string nameToPath(Name* fullName);
    // The descriptor of a type, with "/" in class names.
    static Name* typeSig(Type* type);
    // What a Class entry of the type carries: a class's full name or an array's descriptor.
    static Name* xClassName(Type* type);

    [[noreturn]] void formatError(const std::string& text);
    [[noreturn]] void limitExceeded(const std::string& limit);
    virtual void unknownAttribute(Name*) {}
    virtual void readClassFile(ClassSymbol* c);
    virtual void readInnerClasses(ClassSymbol* c);
    virtual StoreRef findClassFile(const std::string& fileName, const std::vector<StoreRef>& path);
    virtual ClassSymbol* findQueuedClass(Name* fullName);
    virtual ClassSymbol* enterClass(Name* fullName);
    virtual void loadClass(ClassSymbol* c);
    virtual ClassSymbol* getClass(Name* fullName);
    // Classes whose superclass chain, as read from class files of separate builds, led back to
    // itself: each became a direct subclass of java.lang.Object and waits to be reported (362).
    std::vector<ClassSymbol*> cyclicClasses;
    virtual ClassSymbol* getPackage(Name* fullName);
    virtual bool loadPackage(ClassSymbol* p);
    // The class symbol that stands for the package's class of that simple name in its member
    // scope until the class itself is looked up: made once per name, so that listing a package
    // again (every compile of the service does) makes no new symbols.
    ClassSymbol* placeholder(ClassSymbol* p, Name* name);
    // Called when a compile of the service starts: what an earlier compile in this process
    // left is looked up afresh when next used. Every package is listed again (sources and class
    // files may have come or gone), and a class declared by an earlier compile's source that
    // this compile does not declare again is loaded again, in place, the first time it is
    // entered (from its class file, or compiled on demand from its source), as a fresh compiler
    // would find it.
    void beginCompile();
    // Declaration arenas are about to be given back: no class reset by enterClass is read into
    // one any more (a class still pending is read into the run arena).
    void forgetReloading() { reloading.clear(); }
    virtual void writeClassFile(ClassSymbol* c, const StoreRef& out);
    // writeClassFile in two steps, so that the output file is made only once the class's bytes
    // are complete: a class that cannot be written (a limit exceeded) leaves no broken file.
    const std::vector<uint8_t>& assembleClassFile(ClassSymbol* c);
    void writeAssembled(const StoreRef& out);
    virtual void classWritten(const StoreRef&, ClassSymbol*, const StoreRef&) {}
    virtual void classCompiled(ClassSymbol*, ClassSymbol*) {}

    // Reads a class file from bytes (the class-loading path after the file was found).
    void readClassBytes(ClassSymbol* c, std::vector<uint8_t> bytes);

  private:
    // Reading: bounded access to readBuffer[0, readLength).
    uint8_t u1();
    uint16_t u2();
    uint32_t u4();
    void skip(uint32_t n);
    int tagAt(int32_t index);
    int32_t checkedIndex(uint32_t index, int tag, int tag2 = -1);
    SlotObject* poolEntry(int32_t index);
    Name* utf8(int32_t index, bool converted);
    Name* className(int32_t index);
    SlotObject* classReference(Name* name, bool array);
    Type* parseDescriptor(const std::string& text, size_t& pos);
    Type* parseType(Name* descriptor);
    [[noreturn]] void badSignature(const std::string& text, size_t pos);
    void readField(ClassSymbol* c);
    void readMethod(ClassSymbol* c);
    uint32_t attributeHead(Name*& name);

    // Writing.
    void put1(int v);
    void put2(int v);
    void put4(uint32_t v);
    void put8(uint64_t v);
    void putBytes(const uint8_t* bytes, size_t n);
    void putName(ConstantPoolBuilder* pool, Name* attribute);
    int32_t entryIndex(ConstantPoolBuilder* pool, SlotObject* e);
    Name* memberName(Symbol* s);
    void writeField(ConstantPoolBuilder* pool, VariableSymbol* v);
    void writeMethod(ConstantPoolBuilder* pool, MethodSymbol* m);
    void writeCode(ConstantPoolBuilder* pool, MethodSymbol* m, const CodeBuffer& code);
    void writePool(ConstantPoolBuilder* pool);
    void recordInnerClass(ConstantPoolBuilder* pool, ClassSymbol* s);
    void breakSuperclassCycle(ClassSymbol* c);

    std::vector<ClassSymbol*> pending;                    // newest last
    std::unordered_map<ClassSymbol*, bool> packageFound;  // what loadPackage found on the path
    // Each package's placeholders by simple name, and the member scope of its last listing
    // (emptied and filled again at the next listing, so that its table is not made again).
    std::unordered_map<ClassSymbol*, std::unordered_map<Name*, ClassSymbol*>> placeholders;
    std::unordered_map<ClassSymbol*, Scope*> listedScopes;
    // Classes of an earlier compile's sources, with the member scope they had then: a class
    // declared again gets a new scope and is no longer stale.
    std::unordered_map<ClassSymbol*, Scope*> staleSources;
    // The declaration arena a class-path lookup was asked from (getClass runs outside every
    // arena), and the earlier sources' classes reset by enterClass with the arena and member
    // scope they got there.
    DeclarationArena* declaringArena = nullptr;
    std::unordered_map<ClassSymbol*, std::pair<DeclarationArena*, Scope*>> reloading;
    std::vector<uint8_t> readBuffer;
    size_t readLength = 0;
    size_t readPos = 0;
    std::vector<SlotObject*> resolved;
    std::vector<bool> convertedNames;
    std::vector<uint32_t> offsets;
    std::vector<Type*> argumentTypes;

    std::unordered_set<Name*> innerRecorded;
    std::vector<int32_t> innerRows;  // four indexes per row
    int32_t innerClassesIndex = 0;
    std::vector<uint8_t> bodyBuffer;
    std::vector<uint8_t> fileBuffer;
    std::vector<uint8_t>* output = nullptr;
};

}  // namespace kavo
