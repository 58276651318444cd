#pragma once
// The engine's texts on the system clipboard: UTF-8 in the engine, the
// clipboard's Unicode text (UTF-16) on the other side. The game window owns
// every transfer. A clipboard held open elsewhere, or holding no text, reads
// as the empty string and leaves a write without effect; one whose holder
// does not hand its text over in time reads as the empty string too, and the
// log says so. Main thread only.

#include "core/NString.h"
#include "d3d9/layer/win32/Win32.h"

// The clipboard's text in UTF-8, or the empty string.
NString GetClipboardText(HWND owner);
// Puts text on the clipboard; the previous contents stay when no memory is left.
void SetClipboardTextWin32(HWND owner, NString text);
// The engine-wide setter.
void SetClipboardText(const NString& text, HWND owner);

// The UTF-16 form of a NUL-terminated UTF-8 text in a new array (delete[]);
// the result is its size in bytes, the terminator included (0, and no array,
// for a text that cannot be converted).
int ToWideString(const char* text, WCHAR** out);
// The UTF-8 form of a NUL-terminated UTF-16 text in a new array (delete[]);
// no array for a text that cannot be converted.
void ToNarrowString(const WCHAR* text, char** out);
