// ControlProbe.cpp: a control library for the start-up tests; keeps a copy of the block it gets.
#include <cstdint>

namespace {
void* block[8];
}

extern "C" __declspec(dllexport) void LinkCTRL(void** received) {
    for (int i = 0; i < 8; ++i) block[i] = received[i];
}

extern "C" __declspec(dllexport) void** TakenBlock() {
    return block;
}
