// The "UseCount" value of the product key: how many installations share the server.
#pragma once

#include <string_view>

namespace twuninst {

// The decimal number at the start of text (leading blanks and a sign allowed). Text with no
// number in it counts as 1, so the last installation is still removed and no negative count is
// ever written back.
long parseUseCount(std::string_view text);

}  // namespace twuninst
