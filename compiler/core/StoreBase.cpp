// StoreBase: the default object text of the placeholder entry.
#include "StoreBase.h"

#include <cstdio>

namespace kavo {

std::string StoreBase::toString() {
    char buf[48];
    std::snprintf(buf, sizeof buf, "StoreBase@%x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    return buf;
}

}  // namespace kavo
