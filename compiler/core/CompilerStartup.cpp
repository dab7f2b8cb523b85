// CompilerStartup: the explicit, ordered initialisation of kavo's static state.
#include "CompilerStartup.h"

#include "Name.h"
#include "SlotObject.h"

namespace kavo {

void CompilerStartup::initStatics() {
    static bool done = false;
    if (done) return;
    done = true;
    // The slot registry and the name pool come first: every later table holds names.
    SlotObject::initStatics();
    Name::initStatics();
}

}  // namespace kavo
