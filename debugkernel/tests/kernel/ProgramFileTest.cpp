// Classification of crafted program files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DbkResult.h"
#include "ProgramFile.h"

using namespace dbk;

namespace {

// An MZ header with the given relocation-table offset and new-header offset, and sig there.
std::vector<uint8_t> mz(uint16_t reloc, uint32_t lfanew, const char* sig, size_t size = 0x200) {
    // The size is a minimum: the buffer always reaches two bytes past lfanew so that the signature
    // fits. With lfanew 0x10010 it grows to 0x10012 bytes.
    std::vector<uint8_t> b(std::max<size_t>(size, lfanew + 2), 0);
    b[0] = 'M', b[1] = 'Z';
    // The relocation-table offset is a little-endian 16-bit value at offset 24, and the new-header
    // offset is 32 bits at offset 60.
    b[24] = uint8_t(reloc), b[25] = uint8_t(reloc >> 8);
    std::memcpy(&b[60], &lfanew, 4);
    // A null sig leaves zeros at the new header's place.
    if (sig) std::memcpy(&b[lfanew], sig, 2);
    return b;
}

ProgramClass classify(const std::string& path, const std::vector<uint8_t>& bytes) {
    MemoryBytes src(bytes.data(), bytes.size());
    return classifyProgram(path, src);
}

// The name is judged before the content: page.htm is a Java target although its bytes are a 16-bit
// Windows header, and a class file may even be empty. The extension ignores case, must match whole
// ("classes" fails), and comes from the last path part, so a directory called my.class does not
// count. For other names, a relocation offset of 0x1C means MS-DOS even with "PE" at the new
// header, while 0x40 lets the signature decide.
TEST(ProgramFile, CraftedFilesGiveTheirErrorCodes) {
    const std::string text = "This is a text file, not a program.\r\n";
    const std::vector<uint8_t> textBytes(text.begin(), text.end());
    const struct {
        const char* what;
        std::string path;
        std::vector<uint8_t> bytes;
        ProgramKind kind;
        uint32_t code;
    } cases[] = {
        {"text file", "notes.exe", textBytes, ProgramKind::REFUSED, ERR_NOT_PROGRAM},
        {"empty file", "empty.exe", {}, ProgramKind::REFUSED, ERR_NOT_PROGRAM},
        {"MZ cut short", "short.exe", {'M', 'Z', 0, 0}, ProgramKind::REFUSED, ERR_NOT_PROGRAM},
        {"MS-DOS program", "dos.exe", mz(0x1C, 0x80, "PE"), ProgramKind::REFUSED, ERR_DOS_PROGRAM},
        {"16-bit Windows", "win16.exe", mz(0x40, 0x80, "NE"), ProgramKind::REFUSED,
         ERR_WIN16_PROGRAM},
        {"unknown header", "le.exe", mz(0x40, 0x80, "LE"), ProgramKind::REFUSED, ERR_DOS_PROGRAM},
        {"new header past end", "cut.exe", mz(0x40, 0x80, nullptr, 0x40), ProgramKind::REFUSED,
         ERR_DOS_PROGRAM},
        {"Win32 program", "prog.exe", mz(0x40, 0x80, "PE"), ProgramKind::PE_PROGRAM, 0},
        {"header beyond 64 KiB", "big.exe", mz(0x40, 0x10010, "PE"), ProgramKind::PE_PROGRAM, 0},
        {"class file", "Hello.class", textBytes, ProgramKind::JAVA_TARGET, 0},
        {"class in capitals", "C:\\src\\HELLO.CLASS", {}, ProgramKind::JAVA_TARGET, 0},
        {"applet page", "page.Html", {}, ProgramKind::JAVA_TARGET, 0},
        {"applet page htm", "page.htm", mz(0x40, 0x80, "NE"), ProgramKind::JAVA_TARGET, 0},
        {"dotted directory", "C:\\my.class\\prog", mz(0x40, 0x80, "PE"), ProgramKind::PE_PROGRAM,
         0},
        {"near miss", "Hello.classes", textBytes, ProgramKind::REFUSED, ERR_NOT_PROGRAM},
    };
    // The kind and the code are checked together, since an accepted file must also report code 0.
    for (auto& c : cases) {
        ProgramClass r = classify(c.path, c.bytes);
        EXPECT_EQ(int(r.kind), int(c.kind)) << c.what;
        EXPECT_EQ(r.errCode, c.code) << c.what;
    }
}

}  // namespace
