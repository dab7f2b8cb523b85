// Process entry of kavo: initialises the compiler's static state, then hands the arguments to
// CompilerMain.
#include <exception>
#include <string>
#include <vector>

#include "CompilerMain.h"
#include "CompilerStartup.h"

int main(int argc, char** argv) {
    try {
        kavo::CompilerStartup::initStatics();
    } catch (const std::exception& e) {
        return kavo::CompilerMain::internalErrorHandler(e.what());
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    return kavo::CompilerMain::main(args);
}
