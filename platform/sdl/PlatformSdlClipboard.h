#pragma once
// Reading SDL's clipboard, shared by both programs' window layers. On X11 the
// clipboard is held by the program that set it last, which must hand the
// text over when asked; SDL waits a second for it and then answers "" as if
// the clipboard were empty. This tells the two apart.

#include <string>

// The clipboard's text (UTF-8) into text. False, with text empty and SDL's
// reason in error, when it could not be read: its holder did not answer in
// time, or SDL's video is not running.
bool PlatformReadSdlClipboard(std::string& text, std::string& error);
