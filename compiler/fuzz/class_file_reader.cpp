// Fuzz target: the class-file reader over arbitrary bytes; the last byte's low bit also asks for
// the whole constant pool to be resolved, as the class-with-pool request does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ClassFileManager.h"
#include "ClassFormatFault.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerStartup.h"
#include "Name.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"

using namespace kavo;

namespace {

void initEnvironment() {
    CompilerStartup::initStatics();
    TypeEnvironment::reset();
    TypeEnvironment::rootPackage =
        new ClassSymbol(0, SymbolKinds::kPackage, nullptr, nullptr, nullptr);
    TypeEnvironment::emptyScope = new Scope(nullptr, nullptr);
    const char* names[] = {"byte",  "char",   "short",   "int", "long",
                           "float", "double", "boolean", "void"};
    const int tags[] = {TypeTags::kByte,   TypeTags::kChar,    TypeTags::kShort,
                        TypeTags::kInt,    TypeTags::kLong,    TypeTags::kFloat,
                        TypeTags::kDouble, TypeTags::kBoolean, TypeTags::kVoid};
    for (int i = 0; i < 9; i++) Type::predefined(tags[i], Name::internByteArray(names[i]), nullptr);
    Type::predefined(TypeTags::kClass, Name::internByteArray("java.lang.String"), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (initEnvironment(), true);
    (void)ready;
    ClassFileManager manager;
    CompilerContext& context = CompilerContext::instance();
    context.classes.clear();
    TypeEnvironment::nestedClasses.clear();
    context.options.keepConstantPool = size > 0 && (data[size - 1] & 1) != 0;
    // The fixtures' classes are all named Outer...: expect the first one, so a valid file gets
    // past the this-class check and on to its members.
    ClassSymbol* c = manager.enterClass(Name::internByteArray("Outer"));
    context.classes[c->fullName()] = c;
    try {
        manager.readClassBytes(c, std::vector<uint8_t>(data, data + size));
    } catch (const ClassFormatFault&) {
    } catch (const CompilerFault&) {
        // A Unicode (tag 2) entry that the pool request resolves.
    }
    return 0;
}
