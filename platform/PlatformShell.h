#pragma once
// Handing a folder, a file or a web address to the desktop's default handler
// (the file manager, the browser). Callers decide what may be opened; this
// layer only makes sure the text reaches the handler as one plain argument:
// no shell ever parses it.
//
// Threads: main thread (the console and the menus call it).

// Starts "xdg-open <target>" as a separate process, without waiting for it.
// False when the target is empty or starts with '-' (it would read as an
// option), when the process cannot be started, and in unattended runs (CI,
// VELK_UNATTENDED), which only log the request on stderr.
bool PlatformOpenInShell(const char* target);
