#!/usr/bin/env bash
# Installs what is missing, starts the servers the tests use on loopback
# (Firebird, PostgreSQL), builds, and runs every test; then builds the Debian
# packages, lints, installs, upgrades and purges them (scripts/test-deb.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" --32bit
eval "$(bash "$root/scripts/start-firebird.sh")"
export PLEXA_PG_HOST=${PLEXA_PG_HOST:-127.0.0.1} PLEXA_PG_PORT=${PLEXA_PG_PORT:-5432}
export PLEXA_PG_USER=${PLEXA_PG_USER:-plexa} PLEXA_PG_PASSWORD=${PLEXA_PG_PASSWORD:-plexa}
export PLEXA_PG_DATABASE=${PLEXA_PG_DATABASE:-plexa_test}
bash "$root/scripts/start-postgres.sh" >/dev/null
source "$root/scripts/firebird-lock.bash"
# Each step says how long it took and the processor time its programs used
# (user + system, summed over every process it waited for: on a machine of
# N cores a step takes at least its processor time / N), and the run ends
# with the list.
timings=()
children_cpu() {
  # cutime + cstime of this shell, in seconds (fields 16 and 17 of its stat).
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.0f", ($14 + $15) / hz }' "/proc/$$/stat"
}
step() {
  local name=$1 started=$SECONDS cpu_before
  shift
  cpu_before=$(children_cpu)
  "$@"
  timings+=("$(printf '%5d s %6d CPU-s  %s' $((SECONDS - started)) $(($(children_cpu) - cpu_before)) "$name")")
}
run_ctest() {
  # The schema databases the tests copy are built once per run.
  rm -rf "$build/test-databases"
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
}
build="${PLEXA_BUILD_DIR:-$root/build}"
# PLEXA_TESTED_ONLY_BUILD=1 (CI sets it: nobody debugs its build/) compiles
# build/ in batches like the other builds made only to be tested; without
# it build/ stays the developer's.
build_kind=()
[[ ${PLEXA_TESTED_ONLY_BUILD:-} == 1 ]] && build_kind=(--tested-only)
step "build" bash "$root/scripts/build.sh" "${build_kind[@]}"
step "ctest" run_ctest
# The unit, integration and host tests again under AddressSanitizer and UBSan.
step "sanitized build and tests" bash "$root/scripts/test-sanitized.sh"
# The whole tree with clang, its unit tests, and clang-tidy's checks.
step "clang build, unit tests, clang-tidy" bash "$root/scripts/test-clang.sh"
# The 32-bit builds: Linux i386, then the Windows DLL under Wine.
step "i386 build and tests" bash "$root/scripts/test-i386.sh"
step "Windows DLL under Wine" bash "$root/scripts/test-windows.sh"
step "Debian packages" bash "$root/scripts/test-deb.sh"
echo "== time of each step (${SECONDS} s in all, $(children_cpu) CPU-s):"
printf '%s\n' "${timings[@]}"
