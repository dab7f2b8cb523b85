// libFuzzer target: the class-file reader must reject or accept any bytes without a fault.
#include "ClassFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        javavm::ClassFile cf = javavm::parseClassFile(data, size);
        for (const javavm::MemberInfo& m : cf.methods)
            (void)javavm::descriptorArgWords(m.descriptor);
    } catch (const javavm::ClassFileError&) {
    }
    return 0;
}
