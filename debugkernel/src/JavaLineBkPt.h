// Where a breakpoint on a line of Java source goes: the line's first bytecode in a class that
// wants breakpoints, with the opcode 202 written there through the process's shared saved bytes.
#pragma once
#include <cstdint>
#include <string>

#include "JvmDebugEvent.h"
#include "JavaSymbols.h"

namespace dbk {

struct JavaLinePlant {
    enum Result {
        PLANTED,     // 202 is at the key (written by the first breakpoint on that bytecode)
        NOT_LOADED,  // no class of that source file yet: planted when one arrives
        NO_CODE,     // the line has no code, the class wants no breakpoints, or no write
    };
    Result result = NOT_LOADED;
    int32_t file = 0;  // the file number
    uint32_t key = 0;  // the bytecode address
};

// Plants a breakpoint on line of the source file named file (matched by base name).
JavaLinePlant plantJavaLine(JavaFiles& files, JavaBkPtBytes& bytes, const std::string& file,
                            int32_t line);

// The applet's class named by the applet viewer's thread name "thread applet-<code>" (a final
// ".class" dropped); false for any other thread.
bool appletClassOfThread(const std::string& threadName, std::string& cls);

// The class name of the object a reference names (empty for arrays and unknown classes).
std::string classNameOfObject(JavaFiles& files, uint32_t reference);

}  // namespace dbk
