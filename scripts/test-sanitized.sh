#!/usr/bin/env bash
# Builds the library and its tests with AddressSanitizer and UBSan
# (-DPLEXA_SANITIZE=ON) into build-san/ (or $PLEXA_SANITIZE_BUILD_DIR) and
# runs the unit, integration, host and C interface tests there
# (PLEXA_SANITIZE_HOST=0 leaves the last two out), each binary whole in one
# process, the binaries side by side. This is also the run that shows every binary passes whole: no
# test depends on the process-wide state another left. Any finding stops the
# test binary and fails this script. The host tests load the sanitized
# libplexanoui.so with dlopen; that works because their own binary is
# sanitized too, so the sanitizer runtime is in the process before the
# library arrives (a host that is not would need the runtime preloaded).
# Expects
# the servers the tests use to be running and their PLEXA_* variables set, as
# scripts/test.sh does before calling it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PLEXA_SANITIZE_BUILD_DIR:-$root/build-san}"
# At -O1 and -Og, 24 files a batch took a sixth less processor time to
# compile than eight; but the build then waits longer for its largest
# batch, which on eight cores or more is what it takes.
batch=$(($(nproc) >= 8 ? 8 : 24))
cmake -S "$root" -B "$build" -G Ninja -C "$root/cmake/TestedOnly.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLEXA_SANITIZE=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE="$batch" >/dev/null
cmake --build "$build" -j"$(nproc)" --target plexa_unit_tests plexa_integration_tests plexa_host_tests \
  plexa_companion_tests

# The leak checker's record of dynamic thread-local storage takes some
# blocks of this C library for those of an older layout and then crashes
# reading them at exit ("Tracer caught signal 11"), depending only on where
# the blocks happen to lie; intercept_tls_get_addr=0 leaves that record out
# (leaks are still found).
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=1:intercept_tls_get_addr=0}"
# What the Firebird client library keeps until the process ends is not a leak of ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizer/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export PLEXA_SCHEMA_DIR="$root/db/firebird"
# The schema databases are built once for this run and copied for each test.
export PLEXA_TEST_DB_CACHE="$build/test-databases"
rm -rf "$PLEXA_TEST_DB_CACHE"
source "$root/scripts/time-limit.bash"
binaries=(plexa_unit_tests plexa_integration_tests)
[ "${PLEXA_SANITIZE_HOST:-1}" = 1 ] && binaries+=(plexa_host_tests plexa_companion_tests)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for binary in "${binaries[@]}"; do
  # A whole binary under the sanitizers takes minutes; a hang ends in 30.
  limited 1800 "$build/tests/$binary" --gtest_brief=1 >"$logs/$binary" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!binaries[@]}"; do
  binary=${binaries[$i]}
  echo "== $binary under AddressSanitizer and UBSan"
  if wait "${pids[$i]}"; then
    tail -n 3 "$logs/$binary"
  else
    cat "$logs/$binary"
    echo "== $binary FAILED under the sanitizers" >&2
    status=1
  fi
done
exit $status
