// Times evaluation requests of the stand-in evaluator over a module's DWARF through a host that
// answers from memory: one without a function call and one with a call whose stub the host plays
// (the kernel's part of a real call, the thread's run to the stub's return, is not in it).
// Usage: eval_round_trip MODULE.exe [RUNS]; the module is tests/fixture/vars.c built with -g -O0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "HostDebuggee.h"
#include "Requests.h"

namespace {
class FileBytes : public xtal::FileSource {
  public:
    explicit FileBytes(const char* path) : in_(path, std::ios::binary) {}
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        in_.clear();
        in_.seekg(std::streamoff(off));
        in_.read(static_cast<char*>(buf), std::streamsize(n));
        return size_t(in_.gcount());
    }

  private:
    std::ifstream in_;
};

// Memory of the image's sections; the call stub's work done at once (the sum of the arguments).
class Host : public dbk::DbEval32ClntOps {
  public:
    Host(xtal::FileSource& f) {
        xtal::PeSections pe;
        pe.read(f);
        for (const xtal::PeSection& s : pe.sections) {
            std::vector<uint8_t> b(s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize);
            f.readAt(s.rawOffset, b.data(), s.rawSize < b.size() ? s.rawSize : b.size());
            pages[pe.imageBase + s.rva] = std::move(b);
        }
        pages[0x510000] = std::vector<uint8_t>(4096);
        std::memset(&regs, 0, sizeof regs);
        regs.esp = 0x510800;
    }
    uint8_t* at(uint32_t a, int32_t n) {
        for (auto& [base, b] : pages)
            if (a >= base && a - base + uint64_t(n) <= b.size()) return b.data() + (a - base);
        return nullptr;
    }
    int32_t isActive() override { return 1; }
    dbk::DbkRegs* getRegs() override { return &regs; }
    void readRegs(dbk::DbkRegs* to) override { *to = regs; }
    dbk::DbkRegs* writeRegs(const dbk::DbkRegs* from) override { return regs = *from, &regs; }
    int32_t reserved4() override { return 0; }
    int32_t writeMem(uint32_t a, const void* buf, int32_t n) override {
        uint8_t* p = at(a, n);
        return p ? (std::memcpy(p, buf, size_t(n)), n) : 0;
    }
    int32_t readMem(uint32_t a, void* buf, int32_t n) override {
        uint8_t* p = at(a, n);
        return p ? (std::memcpy(buf, p, size_t(n)), n) : 0;
    }
    uint32_t beginCall() override { return 0x7ffe0000; }
    void endCall() override {}
    int32_t runCall(uint32_t) override {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < regs.esi; ++i) {
            uint32_t w;
            readMem(regs.edi + 4 * i, &w, 4);
            sum += w;
        }
        regs.eax = sum;
        regs.ecx = 0;
        return 1;
    }
    void reserved10() override {}
    uint32_t allocScratch(int32_t) override { return 0x510000 + 4095; }
    void freeScratch(uint32_t) override {}
    int32_t getThreadId() override { return 1; }
    void reserved14() override {}

    dbk::DbkRegs regs;
    std::map<uint32_t, std::vector<uint8_t>> pages;
};
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: eval_round_trip MODULE [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 10000;
    FileBytes f(argv[1]);
    xtal::ModuleSymbols m;
    m.load(f, 0x400000, nullptr);
    Host host(f);
    for (const char* text : {"box.corner[1].x + squares[4] * origin.y", "add(2, 3)"}) {
        auto t0 = std::chrono::steady_clock::now();
        xtal::RequestAnswer a;
        for (int i = 0; i < runs; ++i) a = xtal::evaluateRequest(&host, {&m}, text, 0);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%-42s %-8s %.2f us per request\n", text, a.text.c_str(), s / runs * 1e6);
    }
    return 0;
}
