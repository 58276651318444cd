#pragma once
// What the parts of NBaseGame share beyond its class.
//
// A fullscreen the window system refused is this run's window only: the
// settings file keeps the player's choice of fullscreen until a mode is
// chosen again (the "Fullscreen" setting changed otherwise). One game per
// process, main thread only.

void NoteFullscreenRefused();
void ForgetFullscreenRefused();
bool IsFullscreenRefused();
