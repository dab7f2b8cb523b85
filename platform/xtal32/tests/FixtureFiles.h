// Helpers of the reader tests: a module file in memory, running a tool and reading its lines.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PeSections.h"

namespace xtal::test {

class FileBytes : public FileSource {
  public:
    explicit FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        if (off >= bytes.size()) return 0;
        size_t take = bytes.size() - size_t(off) < n ? bytes.size() - size_t(off) : n;
        std::memcpy(buf, bytes.data() + off, take);
        return take;
    }
    std::vector<char> bytes;
};

inline bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The lines a command writes to its standard output.
inline std::vector<std::string> runTool(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    char line[4096];
    while (p && fgets(line, sizeof line, p)) out.emplace_back(line);
    if (p) pclose(p);
    return out;
}

// The line of the source file holding the marker "LINE:name"; 0 when absent.
inline int markerLine(const std::string& source, const std::string& name) {
    std::ifstream in(source);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find("LINE:" + name + " ") != std::string::npos ||
            line.find("LINE:" + name + "*") != std::string::npos)
            return n;
    return 0;
}

}  // namespace xtal::test
