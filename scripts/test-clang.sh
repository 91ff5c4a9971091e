#!/usr/bin/env bash
# Builds the whole tree with clang into build-clang/ (or
# $PLEXA_CLANG_BUILD_DIR), runs the unit tests of that build, and runs
# clang-tidy with the checks of .clang-tidy (likely bugs, needless copies)
# over every translation unit of the library, the login library, the C
# interface, plexa-desk, the examples, the tests and the benchmarks; any
# finding fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PLEXA_CLANG_BUILD_DIR:-$root/build-clang}"
# Without optimisation or debugging records: this build is there to show
# that clang compiles every file and that the unit tests pass with it; the
# optimised code is tested in the other builds, and -O0 halves its
# processor time (the tests too: clang's -Og optimises). Unoptimised, larger
# batches cost less: 24 files a batch took a fifth less processor time to
# compile, and clang-tidy a tenth less to read, than eight.
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -C "$root/cmake/TestedOnly.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -DNDEBUG" -DPLEXA_TEST_CODE_FLAGS= \
  -DCMAKE_UNITY_BUILD_BATCH_SIZE=24 \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "== unit tests of the clang build"
"$build/tests/plexa_unit_tests" --gtest_brief=1
echo "== clang-tidy"
# It reads what the build compiles: the batches of the unity build (each
# source of a batch is checked as a header of the batch is, the headers the
# batch shares once) and the files compiled on their own.
timeout 1800 run-clang-tidy -quiet -p "$build" -j "$(nproc)" \
  "^($root/(src|loginlib|cinterface|tools|examples|tests|bench)/.*\\.cpp|$build/.*/Unity/unity_[0-9]+_cxx\\.cxx)$" \
  >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2
  echo "== clang-tidy found the above" >&2
  exit 1
}
echo "clang-tidy: clean"
