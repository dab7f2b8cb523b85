// Fuzzes the event log: each input byte is an operation (append a record of some kind with a
// text taken from the input, take the oldest out, clear) on a log with small blocks; every
// record taken out must be the oldest one kept, whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "LogEvMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dbk::HeapLogBlocks blocks;
    uint32_t blockSize = size ? dbk::LogEvMgr::kHeader + 284 + data[0] * 3u : 4096u;
    dbk::LogEvMgr log(blocks, blockSize);
    std::deque<std::pair<int32_t, std::string>> model;
    int32_t seq = 0;
    static const uint32_t kinds[] = {dbk::DBKEV_DEBUG_STRING, dbk::DBKEV_PROC_START,
                                     dbk::DBKEV_MODULE_UNLOAD, dbk::DBKEV_JAVA_OUT1};
    for (size_t i = 1; i < size; ++i) {
        uint8_t op = data[i];
        if (op < 0x60) {
            size_t n = op % 32 * 11;
            std::string text(reinterpret_cast<const char*>(data + i), std::min(n, size - i));
            text = text.substr(0, std::strlen(text.c_str())).substr(0, 255);
            log.addText(kinds[op & 3], ++seq, op, text.c_str());
            model.push_back({seq, text});
        } else if (op < 0x80) {
            log.addMessage(dbk::DBKEV_MSG_SENT, ++seq, op, op, op, op, op);
            model.push_back({seq, std::string()});
        } else if (op < 0xF8) {
            dbk::DbkEventRec r;
            int32_t got = log.getEvent(&r);
            if (got != (model.empty() ? 0 : 1)) abort();
            if (!got) continue;
            if (r.seqNo != model.front().first) abort();
            if (r.kind != dbk::DBKEV_MSG_SENT && model.front().second != r.body.text) abort();
            model.pop_front();
        } else {
            log.clear();
            model.clear();
        }
    }
    return 0;
}
