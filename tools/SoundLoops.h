#pragma once
// The looping kinds of the sound generator (see tools/SoundSynth.h): pieces of
// music played from a score of our own, and a rumbling noise. Both are made
// seamless: whatever sounds past the loop's end (a note's release, a fade)
// is laid over its start, so the last frame leads into the first as any frame
// leads into the next.

#include "tools/SoundSynth.h"

#include <string>
#include <vector>

// Interleaved stereo frames as floats (1.0 full scale), before the recipe's
// amplitude; false with a message for a recipe that asks for no sound.
bool RenderSoundLoop(const NSoundRecipe& recipe, std::vector<float>& frames, std::string& error);
