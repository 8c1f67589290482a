#include "app/NumberText.h"

#include <climits>
#include <cstdlib>

int TextToInt(const char* text) {
  if (!text) return 0;
  // strtol reads exactly what atoi reads and reports overflow as LONG_MIN/LONG_MAX.
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

float TextToFloat(const char* text) { return text ? float(std::atof(text)) : 0.0f; }
