// idesession: runs a session script against zuvdbk32 as the IDE would.
//   idesession SCRIPT PROGRAM-FOLDER [SOURCE...]
// The sources give the script's line markers. Exit status 0 when every command and expectation
// held; otherwise the failing line is printed and the status is 1.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "IdeHost.h"
#include "KernelBackend.h"

namespace {
// A Unix path is on Wine's Z: drive.
std::string windowsPath(const char* p) {
    return p[0] == '/' ? std::string("Z:") + p : std::string(p);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: idesession SCRIPT PROGRAM-FOLDER [SOURCE...]\n");
        return 2;
    }
    std::ifstream in(windowsPath(argv[1]));
    if (!in) {
        std::fprintf(stderr, "idesession: cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream script;
    script << in.rdbuf();
    ide::MarkerTable markers;
    for (int i = 3; i < argc; ++i)
        if (!markers.addFile(windowsPath(argv[i]))) {
            std::fprintf(stderr, "idesession: cannot read %s\n", argv[i]);
            return 2;
        }
    ide::IdeHost host;
    if (!host.load("zuvdbk32.dll")) {
        std::fprintf(stderr, "idesession: zuvdbk32.dll not loaded\n");
        return 2;
    }
    dbk::Dbk* dbk = host.init(ide::sessionClient(), 0x20010);
    if (!dbk) return 2;
    ide::SessionResult r;
    {
        ide::KernelBackend backend(dbk, argv[2]);
        r = ide::runSession(script.str(), backend, markers);
    }
    for (const std::string& line : r.transcript) std::printf("%s\n", line.c_str());
    if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", argv[1], r.message.c_str());
        return 1;
    }
    return 0;
}
