#pragma once
// Starting and ending the Win32 layer itself, which Win32 has no call for:
// the program's window system object releases it at shutdown, tests between
// cases. Main thread only.

// Destroys the windows left, frees the GDI objects and the clipboard's blocks,
// empties the queue and the classes, and stops SDL's video subsystem when the
// layer started it.
void Win32ReleaseLayer();
