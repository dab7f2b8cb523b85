// The Java events benchmark under Wine: the whole round trip of each event (the int3 on the
// record's hook, the debug event, the kernel's Java event handling, continuing). The debuggee
// (java_events_debuggee.exe beside bench_javai's JAVAI.DLL) times its own events.
#include <windows.h>

#include <cstdio>
#include <string>

#include "Dbk.h"
#include "DbkProc.h"
#include "IdeHost.h"
#include "IdeJava.h"

using namespace dbk;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: JavaEventsWine <debuggee.exe> <events> [out]\n");
        return 2;
    }
    ide::IdeHost host;
    if (!host.load("zuvdbk32.dll")) return 3;
    ide::IdeClient client;
    ide::IdeProcSink sink;
    sink.breakpointClasses = {"bench.B"};
    Dbk* d = host.init(&client, 0x20010);
    if (!d) return 4;
    std::string out = argc > 3 ? argv[3] : "java_events.txt";
    std::string args = std::string(argv[2]) + " " + out;
    int32_t no = 0;
    if (DbkResult(d->newProcess(&no, &sink, argv[1], args.c_str(), nullptr, nullptr)).isErr())
        return 5;
    DbkProc* p = d->getProc(no);
    ide::IdeLineBkPt bp("B.java", 1);
    bp.stop = 0;  // every hit runs on: the events are timed, not the IDE
    p->newSrcBkPt(&bp, 1);
    for (int i = 0; i < 6000 && d->getProc(no) && p->isActive(); ++i)
        if (d->waitEvents(100) && p->isActive()) p->run();
    d->destroy(1);
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (!f) return 6;
    char line[128];
    while (std::fgets(line, sizeof line, f)) std::fputs(line, stdout);
    std::fclose(f);
    return 0;
}
