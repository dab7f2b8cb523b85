// CompiledCode.cpp: compiling a view for the tests and reading the code back.
#include "CompiledCode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "JCompile.h"
#include "JitTranslate.h"

namespace jittest {

// Compiles a method view and gives tests its machine code in forms they can search. CompileView
// runs the driver with the translation stages, copies the bytes out and has Objdump turn them into
// text through a temporary file. CallsTo and WordAt then work on the bytes, Has and CountOf on the
// text. Call targets depend on where the code lay when it was compiled, so Placed keeps that
// address beside the copy.
std::string Objdump(const std::vector<uint8_t>& code) {
    char bin[] = "/tmp/jitobjXXXXXX";
    int fd = mkstemp(bin);
    if (fd < 0) return "";
    // The stream takes over the descriptor, so fclose closes both and writes out the data before
    // objdump reads the file.
    FILE* f = fdopen(fd, "wb");
    std::fwrite(code.data(), 1, code.size(), f);
    std::fclose(f);
    // A raw binary names no machine, so it is given here; addresses in the listing count from 0,
    // not from Placed::start.
    std::string cmd = std::string("i686-w64-mingw32-objdump -D -b binary -m i386 -M intel ") + bin;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    // Only after pclose has waited for objdump, which reads this file.
    std::remove(bin);
    return out;
}

Placed CompileView(const jit::JitMethodView& view) {
    jit::JitHost saved = jit::gJitHost;
    // The driver trims the code block with realloc and needs it to stay in place, as the virtual
    // machine's allocator does; the sanitizers' realloc always moves.
    jit::gJitHost.realloc = [](void* q, size_t) -> void* { return q; };
    jit::gJitTranslate = jit::TranslateCompiledMethod;
    uint8_t* code = nullptr;
    jit::CompiledCodeInfo* info = nullptr;
    const char* message = nullptr;
    Placed p;
    p.ok = jit::CompileMethod(&view, &code, &info, &message, nullptr);
    // The hook and the host are global, so both are put back before the result is looked at.
    jit::gJitTranslate = nullptr;
    jit::gJitHost = saved;
    if (message) p.message = message;
    if (p.ok) {
        p.start = info->codeStart;
        // The bytes are copied while the block is still live; it is freed below.
        p.code.assign(code, code + (info->codeEnd - info->codeStart));
        p.text = Objdump(p.code);
        jit::gJitHost.free(code);
        jit::gJitHost.free(info);
    }
    return p;
}

uint32_t WordAt(const std::vector<uint8_t>& code, size_t at) {
    uint32_t v = 0;
    // Fewer than four bytes left gives 0: in 10 bytes of code, 6 is the last offset that is read.
    // memcpy allows unaligned offsets.
    if (at + 4 <= code.size()) std::memcpy(&v, code.data() + at, 4);
    return v;
}

std::vector<size_t> CallsTo(const Placed& p, uintptr_t routine) {
    std::vector<size_t> at;
    // Tries every offset, not just instruction starts; an E8 inside an operand counts only if the
    // next four bytes happen to lead to the routine.
    for (size_t i = 0; i + 5 <= p.code.size(); ++i) {
        if (p.code[i] != 0xE8) continue;
        // The distance counts from the end of the five-byte call and wraps at 32 bits. With start
        // 0x1000, a call at 0x20 and distance 0x30, the target is 0x1055.
        uint32_t target = uint32_t(p.start) + uint32_t(i) + 5 + WordAt(p.code, i + 1);
        if (target == uint32_t(routine)) at.push_back(i);
    }
    return at;
}

bool Has(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

// Counts matches that do not overlap, since each search goes on behind the previous match.
size_t CountOf(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    size_t count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        ++count;
    return count;
}

}  // namespace jittest
