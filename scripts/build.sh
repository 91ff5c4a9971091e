#!/usr/bin/env bash
# Configures and builds everything into build/ (or $PLEXA_BUILD_DIR).
# --tested-only: compile it as the builds made only to run tests in are
# (cmake/TestedOnly.cmake), for a build/ nobody debugs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PLEXA_BUILD_DIR:-$root/build}"
initial_cache=()
[[ ${1:-} == --tested-only ]] && initial_cache=(-C "$root/cmake/TestedOnly.cmake")
cmake -S "$root" -B "$build" -G Ninja "${initial_cache[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
