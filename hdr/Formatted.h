#pragma once
// printf into a string, for the texts of labels and table cells (at most 511 bytes).
#include <string>

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
