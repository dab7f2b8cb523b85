// Java line breakpoints' placing, the applet's class from its thread, an object's class name.
#include "JavaLineBkPt.h"

#include "JavaVmLayout.h"

namespace dbk {

// Turns source lines into planted bytecode addresses, and finds class names from a thread's name
// or an object in memory. plantJavaLine goes from file name to file number to code position, and
// calls plant last, so a line refused earlier writes nothing. The key is set only when the write
// succeeded.
JavaLinePlant plantJavaLine(JavaFiles& files, JavaBkPtBytes& bytes, const std::string& file,
                            int32_t line) {
    JavaLinePlant p;
    p.file = files.fileNumberOf(file);
    if (p.file <= 0 || line <= 0) {
        p.result = line <= 0 ? JavaLinePlant::NO_CODE : JavaLinePlant::NOT_LOADED;
        return p;
    }
    JavaCodePos pos = files.positionToCode(p.file, uint32_t(line));
    if (!pos.address || !pos.cls || !pos.cls->wantsBreakpoints || !bytes.plant(pos.address)) {
        p.result = JavaLinePlant::NO_CODE;
        return p;
    }
    p.key = pos.address;
    p.result = JavaLinePlant::PLANTED;
    return p;
}

bool appletClassOfThread(const std::string& threadName, std::string& cls) {
    static const std::string kPrefix = "thread applet-";
    if (threadName.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    cls = threadName.substr(kPrefix.size());
    size_t dot = cls.rfind('.');
    // Only the last dotted part is tested: "pkg.Foo.class" becomes "pkg.Foo", while "pkg.Foo"
    // stays whole.
    if (dot != std::string::npos && cls.compare(dot + 1, std::string::npos, "class") == 0)
        cls.resize(dot);
    return true;
}

std::string classNameOfObject(JavaFiles& files, uint32_t reference) {
    uint32_t methodTable = 0, handle = 0;
    JavaMemory& m = files.memory();
    // The word at reference + 4 is tested for array bits before it is followed, since an array has
    // no method table address there.
    if (!reference || !m.u32(reference + 4, methodTable) ||
        (methodTable & jvl::kArrayCodeMask) || !m.u32(methodTable, handle))
        return {};
    JavaClass* c = files.classByHandle(handle);
    return c ? c->name : std::string();
}

}  // namespace dbk
