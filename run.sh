#!/usr/bin/env bash
# Builds Lumivex (installing the Debian packages it needs) and starts the editor
# with the files named on the command line: ./run.sh [FILE...]
set -euo pipefail
args=()
for f in "$@"; do args+=("$(realpath -m -- "$f")"); done
cd "$(dirname "$0")"
source scripts/deps.sh
install_missing "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target lumivex
exec build/app/lumivex "${args[@]}"
