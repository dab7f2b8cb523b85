// faultOf: the text of the IOFault an operation throws, or "no fault", for table-driven checks.
#pragma once

#include <functional>
#include <string>

#include "IOFault.h"

namespace kavo::test {

inline std::string faultOf(const std::function<void()>& op) {
    try {
        op();
    } catch (const IOFault& e) {
        return e.what();
    }
    return "no fault";
}

}  // namespace kavo::test
