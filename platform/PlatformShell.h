#pragma once
// Handing a folder, a file or a web address to the desktop's default handler
// (the file manager, the browser). Callers decide what may be opened; this
// layer only makes sure the text reaches the handler as one plain argument:
// no shell ever parses it. And the program's arguments joined into the one
// command line a Windows-shaped entry takes.
//
// Threads: main thread (the console and the menus call it).

#include <string>

// Starts "xdg-open <target>" as a separate process, without waiting for it.
// False when the target is empty or starts with '-' (it would read as an
// option), when the process cannot be started, and in unattended runs (CI,
// VELK_UNATTENDED), which only log the request on stderr.
bool PlatformOpenInShell(const char* target);

// Joins the program's arguments into one command line that the engine's
// console splits back word for word: an argument that is empty, holds white
// space (bytes 9 to 13 and 32) or starts with a quote is quoted with a quote
// character it does not contain. An argument that needs quoting and holds
// both quote characters cannot be kept whole; it is quoted with double quotes
// and ends at its first one.
std::string JoinCommandLineWords(int count, const char* const* words);
