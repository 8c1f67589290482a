#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR SECONDS: runs every fuzz_* program in BUILD_DIR for
# SECONDS each, all at once, on a scratch copy of its seed corpus. Fails when
# any of them finds a crash, a leak or a sanitizer report.
set -uo pipefail
build=$1 seconds=$2
src=$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz/corpus
work=$build/fuzz-work
rm -rf "$work"; mkdir -p "$work"
targets=()
for exe in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz: no targets in $build/tests/fuzz"; exit 1; fi
pids=()
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  [ -d "$src/$name" ] && cp -r "$src/$name/." "$work/$name/corpus/"
  "$exe" "$work/$name/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -malloc_limit_mb=2048 -artifact_prefix="$work/$name/artifacts/" -print_final_stats=0 \
    >"$work/$name/log" 2>&1 &
  pids+=($!)
done
passed=0 failed=0
for i in "${!targets[@]}"; do
  name=$(basename "${targets[$i]}")
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz target $name failed:"; tail -n 40 "$work/$name/log"
    ls "$work/$name/artifacts"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
