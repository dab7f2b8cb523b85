// CompiledCode.h: compiles a method view with the translation stages and reads the code back:
// bytes, calls of support routines, GNU objdump's disassembly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JitState.h"

namespace jittest {

struct Placed {
    bool ok = false;
    std::string message;
    std::vector<uint8_t> code;
    std::string text;     // the disassembly
    uintptr_t start = 0;  // the address the code was compiled at (calls are relative to it)
};

// Compiles the view; the code block shrinks in place, as with the virtual machine's allocator.
Placed CompileView(const jit::JitMethodView& view);

std::string Objdump(const std::vector<uint8_t>& code);
uint32_t WordAt(const std::vector<uint8_t>& code, size_t at);
// Offsets of the calls (E8) whose target is the stand-in address of a routine.
std::vector<size_t> CallsTo(const Placed& p, uintptr_t routine);
bool Has(const std::string& text, const std::string& pattern);
size_t CountOf(const std::string& text, const std::string& pattern);

}  // namespace jittest
