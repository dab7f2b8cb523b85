// javavm_dump: loads a class into the VM and prints its methods as the VM's records hold them.
#include <cstdio>
#include <cstring>
#include <string>

#include "Vm.h"

namespace vm {
// Starts a VM on the given class path, finds one class in it and prints that class's record. The
// output runs from a summary line through the interfaces and the methods with their catch ranges
// to the method table. The exit code is 2 for wrong arguments, 1 when the VM or the class cannot
// be had, and 0 after a full print.
Env* BootForTools(const std::string& classPath);
}

int main(int argc, char** argv) {
    using namespace vm;
    if (argc != 4 || std::strcmp(argv[1], "-classpath")) {
        std::fprintf(stderr, "usage: javavm_dump -classpath <path> <class>\n");
        return 2;
    }
    Env* env = BootForTools(argv[2]);
    if (!env) {
        std::fprintf(stderr, "javavm_dump: cannot start the virtual machine\n");
        return 1;
    }
    std::string name = argv[3];
    // java.lang.String becomes java/lang/String; argv[3] keeps the user's spelling for the error
    // message.
    for (char& c : name)
        if (c == '.') c = '/';
    ClassH* cls = FindClass(env, name.c_str());
    if (!cls) {
        std::fprintf(stderr, "javavm_dump: cannot load %s\n", argv[3]);
        return 1;
    }
    VmClassRecord* r = rec(cls);
    std::printf("class %s methods=%u vtable=%u\n", r->name, r->methodCount, r->methodTableSize);
    // Slot 0 of the pool holds no constant but the address of the tag bytes, which share the
    // pool's indexes.
    auto* tags = reinterpret_cast<uint8_t*>(r->constantPool[0]);
    for (uint32_t i = 0; i < r->interfaceCount; ++i) {
        uint16_t index = r->interfaceIndexes[i];
        std::printf("interface %s tag=0x%x\n", ConstantClassName(r->constantPool, index),
                    tags[index]);
    }
    for (uint32_t i = 0; i < r->methodCount; ++i) {
        Method* m = &r->methods[i];
        // The '<' test leaves out <init> and <clinit>.
        bool isVirtual = !(m->access & (VM_ACC_STATIC | VM_ACC_PRIVATE)) && m->name[0] != '<';
        std::printf("method %s%s args=%u stack=%u locals=%u", m->name, m->signature, m->argWords,
                    m->maxStack, m->localWords);
        if (isVirtual) std::printf(" index=%u", m->methodTableIndex);
        std::printf(" summary=0x%x\n", m->trivialSummary);
        for (uint32_t k = 0; k < m->catchCount; ++k) {
            const VmCatchEntry& c = m->catchTable[k];
            const char* type =
                c.catchType ? ConstantClassName(r->constantPool, c.catchType) : "any";
            std::printf("  catch %u %u %u %s\n", c.startPc, c.endPc, c.handlerPc, type);
        }
    }
    for (uint32_t i = 0; i < r->methodTableSize; ++i) {
        // Slot 0 is skipped: vtable 0 is read from slot 1.
        auto* m = reinterpret_cast<Method*>(r->methodTable[1 + i]);
        // Names the method's own class, so inherited entries show where they come from.
        std::printf("vtable %u %s.%s%s\n", i, rec(m->clazz)->name, m->name, m->signature);
    }
    return 0;
}
