#pragma once
// Every target runs under -rss_limit_mb=2048, and libFuzzer's malloc limit
// follows it. The readers' own budget is lowered to 256 MB, as on a machine of
// 512 MB, so that hostile sizes take the refusal path the readers give them
// instead of running into the fuzzer's limits; nothing is skipped by the
// harness. The messages the readers show a user (libjpeg's, libtiff's, the
// budget's) are dropped: damaged files have much to say.
#include <cstdint>

#include "image/ImageLimits.h"
#include "image/ImageMessages.h"

inline void IgnoreFuzzMessage(const char*, const char*) {}

inline const bool kFuzzLimitsSet =
    (SetImageByteBudget(uint64_t(256) << 20), SetImageMessageHandler(IgnoreFuzzMessage), true);
