#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR SECONDS: runs every fuzz_* program in BUILD_DIR for
# SECONDS each, at most nproc / 2 at once, on a scratch copy of its seed corpus
# to which scripts/make-bombs.py adds files claiming huge pictures. Inputs go up
# to 1 MiB; a target that needs more than 2 GB (resident or in one allocation)
# fails. Fails when any of them finds a crash, a leak, a sanitizer report or
# runs out of that memory.
set -uo pipefail
build=$1 seconds=$2
scripts=$(cd "$(dirname "$0")" && pwd)
src=$scripts/../tests/fuzz/corpus
work=$build/fuzz-work
rm -rf "$work"; mkdir -p "$work"
targets=()
for exe in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then echo "fuzz: no targets in $build/tests/fuzz"; exit 1; fi
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  [ -d "$src/$name" ] && cp -r "$src/$name/." "$work/$name/corpus/"
done
# The bombs land in the copies, beside the stored seeds of their targets.
bombs=$work/bombs
if ! /usr/bin/python3 "$scripts/make-bombs.py" "$bombs"; then echo "fuzz: make-bombs.py failed"; exit 1; fi
for dir in "$bombs"/*/; do
  name=$(basename "$dir")
  [ -d "$work/$name/corpus" ] && cp "$dir"/* "$work/$name/corpus/"
done

slots=$(( $(nproc) / 2 )); [ "$slots" -ge 1 ] || slots=1
run() {
  local exe=$1 name
  name=$(basename "$exe")
  "$exe" "$work/$name/corpus" -max_total_time="$seconds" -timeout=10 -max_len=1048576 \
    -rss_limit_mb=2048 -artifact_prefix="$work/$name/artifacts/" -print_final_stats=0 \
    >"$work/$name/log" 2>&1
  echo $? >"$work/$name/status"
}
running=0
for exe in "${targets[@]}"; do
  if [ "$running" -ge "$slots" ]; then wait -n; running=$((running - 1)); fi
  run "$exe" &
  running=$((running + 1))
done
wait

passed=0 failed=0
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  if [ "$(cat "$work/$name/status" 2>/dev/null)" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz target $name failed:"; tail -n 40 "$work/$name/log"
    ls "$work/$name/artifacts"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
