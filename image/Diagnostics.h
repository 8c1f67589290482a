#pragma once
// Developer diagnostics on the standard error stream: misuse of a container is
// reported and execution continues; exhausted memory ends the process.

// Formats one line (at most 1023 characters of text; longer text is cut), writes
// it and a newline to stderr and flushes.
void ErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted message, ": " and the C library's text for the error
// number current at the call, then ends the process with exit status 1.
[[noreturn]] void FatalErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
