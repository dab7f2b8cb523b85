// Program-file classification by extension and executable headers.
#include "ProgramFile.h"

#include <cstring>

#include "DbkResult.h"

namespace dbk {

// Decides from a path and a few header bytes whether a file can be debugged and, if not, which
// error to answer. classifyProgram asks isJavaTargetPath first and reads nothing from the file
// when it matches; otherwise it goes from the MZ header through the offset at byte 60 to the
// two-byte signature there. MemoryBytes serves such reads from memory and answers a short count at
// the end of its data, which classifyProgram turns into a refusal.
bool isJavaTargetPath(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view ext = path.substr(dot + 1);
    auto same = [&](std::string_view want) {
        if (ext.size() != want.size()) return false;
        for (size_t i = 0; i < ext.size(); ++i) {
            char c = ext[i];
            // Only the path's letters are lowered, so want must be given in lower case.
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != want[i]) return false;
        }
        return true;
    };
    return same("class") || same("html") || same("htm");
}

ProgramClass classifyProgram(std::string_view path, ByteSource& file) {
    if (isJavaTargetPath(path)) return {ProgramKind::JAVA_TARGET, 0};
    uint8_t head[34];
    if (file.readAt(0, head, sizeof head) != sizeof head || head[0] != 'M' || head[1] != 'Z')
        return {ProgramKind::REFUSED, ERR_NOT_PROGRAM};
    uint16_t relocOffset = uint16_t(head[24] | head[25] << 8);
    if (relocOffset < 0x40) return {ProgramKind::REFUSED, ERR_DOS_PROGRAM};
    // The new-header offset is the full 32-bit word of the MZ header.
    uint8_t lfanew[4];
    if (file.readAt(60, lfanew, 4) != 4) return {ProgramKind::REFUSED, ERR_DOS_PROGRAM};
    uint32_t newHeader = uint32_t(lfanew[0]) | uint32_t(lfanew[1]) << 8 |
                         uint32_t(lfanew[2]) << 16 | uint32_t(lfanew[3]) << 24;
    uint8_t sig[2];
    if (file.readAt(newHeader, sig, 2) != 2) return {ProgramKind::REFUSED, ERR_DOS_PROGRAM};
    if (sig[0] == 'N' && sig[1] == 'E') return {ProgramKind::REFUSED, ERR_WIN16_PROGRAM};
    if (sig[0] == 'P' && sig[1] == 'E') return {ProgramKind::PE_PROGRAM, 0};
    return {ProgramKind::REFUSED, ERR_DOS_PROGRAM};
}

size_t MemoryBytes::readAt(uint32_t offset, void* buf, size_t n) {
    // Tested first so that the subtraction cannot wrap; with 100 bytes, offset 98 and n 4 give 2.
    if (offset >= size_) return 0;
    size_t avail = size_ - offset;
    if (n > avail) n = avail;
    std::memcpy(buf, data_ + offset, n);
    return n;
}

}  // namespace dbk
