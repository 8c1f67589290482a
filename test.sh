#!/usr/bin/env bash
# Builds Lumivex and runs every test: the normal build (warnings are errors), every
# test again (GUI ones on the offscreen platform) under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for FUZZ_SECONDS (30 by default).
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_locale de_DE.UTF-8

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
export LUMIVEX_REQUIRE_TOOLS=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen

echo "== build"
cmake -S . -B build -G Ninja -DLUMIVEX_WERROR=ON >/dev/null
cmake --build build -j "$JOBS"
echo "== tests"
ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 600

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_SANITIZE=ON \
  -DLUMIVEX_BENCH=OFF -DLUMIVEX_WERROR=ON >/dev/null
cmake --build build-asan -j "$JOBS"
echo "== tests under sanitizers"
# Fontconfig and D-Bus, loaded by Qt, keep caches they never free.
export LSAN_OPTIONS=suppressions=$PWD/tests/app/lsan-suppressions.txt
ctest --test-dir build-asan -j "$JOBS" --output-on-failure --timeout 900

echo "== fuzz build"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMIVEX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$JOBS"
scripts/fuzz.sh build-fuzz "$FUZZ_SECONDS"
