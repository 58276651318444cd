#pragma once
// The shared key auto-repeat state: one key repeats at a time. The input
// handler keeps it and counts its timer down by each poll's delta; the
// console's key handling starts and restarts it.

#include <cstdint>

struct NKeyRepeatState
{
    int32_t mKey = -1;
    float mTimer = 0.0f; // seconds; counted down by each poll, held at 0
};
