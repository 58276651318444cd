#pragma once
// A problem with a file of the input subsystem (a damaged bindings file, a
// write that failed): written to the log when logging is on, else to stderr,
// so it is never silent.

void ReportInputProblem(const char* text);
