// AnalysisFuzz.cpp: libFuzzer target over the analysis and translation passes: arbitrary
// bytecode, exception tables and constant pools.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JCompile.h"
#include "JitTranslate.h"
#include "JitFault.h"

namespace {

// A synthetic pool: the entry kind and outcome follow from the index.
const char* const kSignatures[] = {"()V",
                                   "(I)J",
                                   "(JD[Ljava/lang/String;)D",
                                   "I",
                                   "J",
                                   "D",
                                   "Ljava/lang/Object;",
                                   "(",
                                   "(L",
                                   "()",
                                   "([[I)Z",
                                   ""};

// Index 0 and indices above 200 have no entry. The others cycle through ten tags, every third
// index with the top bit added: index 3 gives 11 | 0x80 = 0x8B.
uint8_t Tag(void*, uint32_t i) {
    if (i == 0 || i > 200) return 0;
    static const uint8_t tags[] = {7, 9, 10, 11, 8, 3, 5, 6, 4, 1};
    return static_cast<uint8_t>(tags[i % 10] | ((i % 3 == 0) ? 0x80 : 0));
}
uint32_t RefClassIndex(void*, uint32_t i) {
    return i + 1;
}
// Of every four indices two have no name, so the passes also meet a null class name.
const char* ClassName(void*, uint32_t i) {
    return (i % 4 == 0) ? "java/lang/X" : (i % 4 == 1) ? "app/Y" : nullptr;
}
int IsLoaded(void*, const char* name) {
    // Follows from ClassName's two names: "java/lang/X" counts as loaded, "app/Y" does not.
    return name[0] == 'j';
}
int Resolve(void*, uint32_t i, uint32_t) {
    // Every seventh index fails to resolve, which drives the failure paths as well.
    return i % 7 != 0;
}
void ClearException(void*) {}
const char* MemberSignature(void*, uint8_t, uint32_t i) {
    // The modulus 12 must match the number of entries in kSignatures. Index 7 gives the malformed
    // "(", index 12 none at all.
    return (i % 13 == 12) ? nullptr : kSignatures[i % 12];
}

const uint32_t* Words(void*, uint32_t i) {
    // Static because the caller keeps a pointer to the words after the return.
    static const uint32_t kWords[2] = {0x40490FDB, 0x3FF00000};
    return (i % 5 == 4) ? nullptr : kWords;
}

}  // namespace

// The first four bytes give the frame sizes and the catch count, then come six bytes per catch
// range, and the rest is bytecode. Everything derives from the input, so a failing input fails the
// same way again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    jit::JitMethodView view{};
    view.localWords = data[0] % 16;
    view.maxStack = data[1] % 16;
    // Not checked against localWords: an input can claim 3 argument words with 0 locals.
    view.argWords = data[2] % 4;
    uint32_t catches = data[3] % 8;
    size_t pos = 4;
    std::vector<jit::JitCatchRange> table;
    // Stops when the input runs short. With 14 bytes and a count of 3, one range is read (bytes 4
    // to 9) and the last 4 bytes become code.
    for (uint32_t i = 0; i < catches && pos + 6 <= size; ++i, pos += 6) {
        const uint8_t* e = data + pos;
        // Three big-endian 16-bit offsets, not limited to the code length, so ranges outside the
        // code occur too.
        table.push_back({uint32_t(e[0] << 8 | e[1]), uint32_t(e[2] << 8 | e[3]),
                         uint32_t(e[4] << 8 | e[5]), 0});
    }
    std::vector<uint8_t> code(data + pos, data + size);
    // The view only points into code and table, so both vectors must stay alive and unchanged
    // until the state is freed.
    view.code = code.data();
    view.codeLength = static_cast<uint32_t>(code.size());
    view.catches = table.data();
    view.catchCount = static_cast<uint32_t>(table.size());
    view.name = "m";
    view.signature = "()V";
    // Byte 2 serves twice: its low two bits are the argument words, its top bit chooses the
    // package.
    view.className = (data[2] & 0x80) ? "java/util/F" : "app/F";
    view.pool = {nullptr,  Tag,     RefClassIndex,  ClassName,
                 IsLoaded, Resolve, ClearException, MemberSignature, Words,
                 nullptr,  nullptr};  // no member records: every member stays unresolved

    jit::JitCompileState st;
    // The zeroing matters for the cleanup: after a fault, pointers that were never set are null
    // and are skipped below.
    std::memset(static_cast<void*>(&st), 0, sizeof st);
    st.method = &view;
    int answer = 0;
    uint32_t fault = 0;
    // The analysis, then the translation of what it accepted.
    if (jit::JitRunGuarded(jit::RunAnalysis, &st, &answer, &fault) && answer)
        jit::JitRunGuarded(jit::TranslateCompiledMethod, &st, &answer, &fault);
    // Reached after faults too, so whatever a broken-off pass had already allocated is released
    // before the next input.
    if (st.code.start) jit::gJitHost.free(st.code.start);
    if (st.info) jit::gJitHost.free(st.info);
    jit::FreeCompileState(&st);
    return 0;
}
