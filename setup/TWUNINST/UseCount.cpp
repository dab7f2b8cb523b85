// The "UseCount" value of the product key: how many installations share the server.
#include "UseCount.h"

namespace twuninst {

long parseUseCount(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return 1;
    long value = 0;
    // The value is read into 9 bytes, so at most 8 digits: no overflow; longer input saturates.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 100000000) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace twuninst
