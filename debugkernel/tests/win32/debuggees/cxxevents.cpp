// Debuggee: throws an object of its own class and catches it, linked with the exception-event
// record of platform/debuggerhook; gThrownAt holds the thrown object's address (each
// constructor writes it). After the first round it stops at int3 with that address in EAX,
// then throws and catches once more.
#include <cstdint>
#include <cstdio>

extern "C" unsigned int gThrownAt;

namespace demo {
struct Oops {
    Oops() { gThrownAt = unsigned(uintptr_t(this)); }
    Oops(const Oops& o) : code(o.code) { gThrownAt = unsigned(uintptr_t(this)); }
    int code = 7;
};
}  // namespace demo

static int round() {
    int caught = 0;
    try {
        throw demo::Oops();  // LINE:throw
    } catch (const demo::Oops& e) {
        caught = e.code;  // LINE:catch
    }
    return caught;
}

int main() {
    int first = round();
    __asm__ volatile(
        "movl %0, %%eax\n\t"
        ".globl _cxx_stop\n_cxx_stop:\n\t"
        "int3\n\t"
        :
        : "m"(gThrownAt)
        : "eax");
    int second = round();
    std::printf("caught %d %d\n", first, second);
    return first == 7 && second == 7 ? 0 : 1;
}
