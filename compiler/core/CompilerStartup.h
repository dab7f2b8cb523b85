// CompilerStartup: initialises the static state of kavo's classes once, in a fixed order.
#pragma once

namespace kavo {

class CompilerStartup {
  public:
    // Runs each class's initialisation in the compiler's fixed order; later calls do nothing.
    static void initStatics();
};

}  // namespace kavo
