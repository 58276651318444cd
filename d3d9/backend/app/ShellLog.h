#pragma once
// A formatted line of the Win32 shell to the log and the outputs, written
// only while the application logs.

void ShellLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
