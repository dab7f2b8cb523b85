// The IDE's Java pieces: line breakpoints, the table evaluation service, the event-log reader.
#include "IdeJava.h"

#include <cstring>

namespace ide {

namespace {

// Cuts the text to len - 1 characters and terminates it: "abcdef" into a 4-byte buffer stores
// "abc" and returns 3. A null buffer or a length of 0 or less writes nothing and returns 0.
int32_t copyOut(const std::string& s, char* buf, int32_t len) {
    if (!buf || len <= 0) return 0;
    size_t n = s.size() < size_t(len - 1) ? s.size() : size_t(len - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return int32_t(n);
}

}  // namespace

int32_t IdeLineBkPt::hit(uint32_t address, dbk::DbkThread*) {
    hits.push_back(address);
    return stop;
}

int32_t IdeLineBkPt::getFileName(char* buf, int32_t len) {
    return copyOut(file_, buf, len);
}

// A static local, because evaluate is a static callback with no object to hold the answers; every
// user in the process shares it.
std::map<std::string, std::string>& IdeEvalTable::table() {
    static std::map<std::string, std::string> t;
    return t;
}

std::vector<std::string>& IdeEvalTable::asked() {
    static std::vector<std::string> a;
    return a;
}

void IdeEvalTable::evaluate(int32_t len, char* buf, const dbk::DbkSrcPos*, dbk::DbkThread*,
                            const char* expression) {
    std::string e = expression ? expression : "";
    // Logged before the lookup, so expressions missing from the table are recorded too.
    asked().push_back(e);
    auto it = table().find(e);
    copyOut(it != table().end() ? it->second : "error in expression (column = 1) : unknown", buf,
            len);
}

std::vector<IdeEventRec> readEventLog(dbk::DbkProc* proc) {
    std::vector<IdeEventRec> out;
    // A null process gives an empty list, and the bound ends the loop even if getEvent keeps
    // answering.
    for (int guard = 0; proc && guard < 100000; ++guard) {
        uint8_t rec[280] = {};
        if (!proc->getEvent(rec)) break;
        IdeEventRec r;
        std::memcpy(&r.kind, rec + 4, 4);
        std::memcpy(&r.seq, rec + 8, 4);
        std::memcpy(&r.thread, rec + 12, 4);
        // Records of these two kinds keep an empty text.
        if (r.kind != 0x400 && r.kind != 0x800) {
            const char* body = reinterpret_cast<const char*>(rec + 16);
            r.text.assign(body, strnlen(body, 256));
        }
        out.push_back(r);
    }
    return out;
}

std::string javaOutput(const std::vector<IdeEventRec>& log, uint32_t kind) {
    std::string all;
    for (const IdeEventRec& r : log)
        if (r.kind == kind) all += r.text;
    return all;
}

}  // namespace ide
