// libFuzzer target: services-file line formatting and the append plan over arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ServicesEntry.h"

// Input: service, protocol, aliases, comment and file bytes separated by NUL bytes; the port is
// taken from the input's length.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string fields[5];
    for (int i = 0; i < 4; ++i) {
        std::size_t nul = input.find('\0');
        fields[i] = std::string(input.substr(0, nul));
        input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    }
    fields[4] = std::string(input);
    int port = static_cast<int>(size * 2654435761u);
    auto line = twinst::formatServicesLine(fields[0], port, fields[1],
                                           fields[2].empty() ? nullptr : fields[2].c_str(),
                                           fields[3].empty() ? nullptr : fields[3].c_str());
    if (!line) return 0;
    if (line->back() != '\n' || line->find_first_of("\r\n") != line->size() - 1) std::abort();
    const std::string& file = fields[4];
    twinst::AppendPlan plan = twinst::planServicesAppend(file, *line);
    // Nothing before the insertion point changes, and whatever stood after it is kept at the end.
    if (plan.offset > file.size()) std::abort();
    std::string tail = file.substr(plan.offset);
    if (plan.bytes.size() < tail.size() ||
        plan.bytes.compare(plan.bytes.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    return 0;
}
