#pragma once
// One input of a fuzz target. Each target defines FuzzOneInput; the shared
// entry point (FuzzInput.cpp) runs it and then frees what the engine frees at
// the start of every frame, so an input leaves nothing behind for the next.

#include <cstddef>
#include <cstdint>

// Returns 0, as libFuzzer asks; a broken promise aborts.
int FuzzOneInput(const uint8_t* data, size_t size);
