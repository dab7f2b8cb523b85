// Times loading a module's source information (sections, units, line programs, functions) with
// the stand-in evaluator's DWARF reader. Usage: load_symbols MODULE.exe [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "ModuleSymbols.h"

namespace {
// Gives the DWARF reader random access to the module file through a stream. main opens a new
// reader and an empty ModuleSymbols for each run, times the load alone, and prints the fastest run
// with the counts of the last.
class FileBytes : public xtal::FileSource {
  public:
    explicit FileBytes(const char* path) : in_(path, std::ios::binary) {}
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        // A read that hits the end leaves the stream failed, and later reads would fail too
        // without this. Such a read returns the shorter count: 16 bytes asked at offset 90 of a
        // 100-byte file give 10.
        in_.clear();
        in_.seekg(std::streamoff(off));
        in_.read(static_cast<char*>(buf), std::streamsize(n));
        return size_t(in_.gcount());
    }

  private:
    std::ifstream in_;
};
bool exists(const std::string& p) {
    return std::ifstream(p).good();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: load_symbols MODULE [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    double best = 1e9;
    size_t statements = 0, functions = 0, files = 0;
    for (int i = 0; i < runs; ++i) {
        // Opened before the clock starts, so opening the file is not in the figure.
        FileBytes f(argv[1]);
        xtal::ModuleSymbols m;
        auto t0 = std::chrono::steady_clock::now();
        m.load(f, 0x400000, &exists);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
        statements = m.statements.size(), functions = m.functions.size(), files = m.files.size();
    }
    std::printf("best of %d: %.4f s; %zu statements, %zu functions, %zu files\n", runs, best,
                statements, functions, files);
    return 0;
}
