#!/usr/bin/env bash
# Installs what is missing, starts the servers the tests use on loopback
# (Firebird, PostgreSQL), builds, and runs every test; then builds the Debian
# packages, lints, installs, upgrades and purges them (scripts/test-deb.sh).
#
# On a machine of eight cores or more the steps run in five lanes side by
# side, each lane's steps one after the other: a step rarely keeps many
# cores busy (linking, a serial test, Wine starting, lintian, apt), and the
# other lanes fill the gaps. Each lane writes to a log of its own, shown
# whole when the lane ends; the terminal sees each step start and end. On
# fewer cores the lanes run one after the other, their output straight to
# the terminal: side by side on two cores the run took longer (24.5 minutes
# against 20.6), the compilers competing for the caches and the memory
# (PLEXA_TEST_LANES=1 runs them one after the other, 5 side by side).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" --32bit
eval "$(bash "$root/scripts/start-firebird.sh")"
export PLEXA_PG_HOST=${PLEXA_PG_HOST:-127.0.0.1} PLEXA_PG_PORT=${PLEXA_PG_PORT:-5432}
export PLEXA_PG_USER=${PLEXA_PG_USER:-plexa} PLEXA_PG_PASSWORD=${PLEXA_PG_PASSWORD:-plexa}
export PLEXA_PG_DATABASE=${PLEXA_PG_DATABASE:-plexa_test}
# The PostgreSQL tests share the tables of their database: the sanitized
# run, beside ctest, has a database of its own.
sanitized_pg_database=${PLEXA_PG_DATABASE}_sanitized
bash "$root/scripts/start-postgres.sh" >/dev/null
PLEXA_PG_DATABASE=$sanitized_pg_database bash "$root/scripts/start-postgres.sh" >/dev/null
source "$root/scripts/firebird-lock.bash"
logs=$(mktemp -d "${TMPDIR:-/tmp}/plexa-test.XXXXXX")
# The lanes running side by side: process id -> lane.
declare -A lane_of_pid=()
end_tree() {
  local child
  for child in $(pgrep -P "$1"); do end_tree "$child"; done
  kill -TERM "$1" 2>/dev/null || true
}
cleanup() {
  # A lane still running when the run is interrupted ends with it, with
  # everything it started: background jobs of a script ignore Ctrl-C.
  for pid in "${!lane_of_pid[@]}"; do end_tree "$pid"; done
  rm -rf -- "$FIREBIRD_LOCK" "$logs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
exec 3>&1

lanes_at_once=${PLEXA_TEST_LANES:-$(($(nproc) >= 8 ? 5 : 1))}
build="${PLEXA_BUILD_DIR:-$root/build}"
# PLEXA_TESTED_ONLY_BUILD=1 (CI sets it: nobody debugs its build/) compiles
# build/ in batches like the other builds made only to be tested; without
# it build/ stays the developer's.
build_kind=()
[[ ${PLEXA_TESTED_ONLY_BUILD:-} == 1 ]] && build_kind=(--tested-only)

# Each step says how long it took and the processor time its programs used
# (user + system, summed over every process it waited for: on a machine of
# N cores the whole run takes at least its processor time / N), and the run
# ends with the list.
children_cpu() {
  # cutime + cstime of process $1, in seconds (fields 16 and 17 of its stat).
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.0f", ($14 + $15) / hz }' "/proc/$1/stat"
}
step() {
  local name=$1 started=$SECONDS lane_shell=$BASHPID cpu_before status=0
  shift
  cpu_before=$(children_cpu "$lane_shell")
  echo "== $name: started" >&3
  [[ $lanes_at_once == 1 ]] || echo "==== $name"
  "$@" || status=$?
  printf '%5d s %6d CPU-s  %s%s\n' $((SECONDS - started)) $(($(children_cpu "$lane_shell") - cpu_before)) "$name" \
    "$([[ $status -eq 0 ]] || echo ' (FAILED)')" >>"$logs/timings"
  echo "== $name: $((SECONDS - started)) s$([[ $status -eq 0 ]] || echo ", FAILED ($status)")" >&3
  return $status
}
run_ctest() {
  # The schema databases the tests copy are built once per run.
  rm -rf "$build/test-databases"
  # A test that hangs is run once more, as the i386 suite does for the
  # engine's hang in its detach when a host unloads the library while
  # connected: a host test that unloads it between its steps hung once
  # here, side by side with the other lanes. A second hang fails the run.
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 --repeat after-timeout:2
}

native_lane() {
  step "build" bash "$root/scripts/build.sh" "${build_kind[@]}" &&
    step "ctest" run_ctest
}
# The unit, integration and host tests again under AddressSanitizer and
# UBSan.
sanitized_lane() {
  local -x PLEXA_PG_DATABASE=$sanitized_pg_database
  step "sanitized build and tests" bash "$root/scripts/test-sanitized.sh"
}
# The whole tree with clang, its unit tests, and clang-tidy's checks.
clang_lane() {
  step "clang build, unit tests, clang-tidy" bash "$root/scripts/test-clang.sh"
}
# The Linux i386 build and its tests.
i386_lane() {
  step "i386 build and tests" bash "$root/scripts/test-i386.sh"
}
# The packages build from a copy of the sources, not from build/; then the
# Windows DLL under Wine.
packages_lane() {
  step "Debian packages" bash "$root/scripts/test-deb.sh" &&
    step "Windows DLL under Wine" bash "$root/scripts/test-windows.sh"
}

lanes=(native sanitized clang i386 packages)
failed=()
if [[ $lanes_at_once == 1 ]]; then
  for lane in "${lanes[@]}"; do
    "${lane}_lane" || failed+=("$lane")
  done
else
  for lane in "${lanes[@]}"; do
    "${lane}_lane" >"$logs/$lane.log" 2>&1 </dev/null &
    lane_of_pid[$!]=$lane
  done
  while [[ ${#lane_of_pid[@]} -gt 0 ]]; do
    status=0
    wait -n -p pid "${!lane_of_pid[@]}" || status=$?
    lane=${lane_of_pid[$pid]}
    unset "lane_of_pid[$pid]"
    echo "======== the $lane lane$([[ $status -eq 0 ]] || echo " FAILED ($status)"):"
    cat "$logs/$lane.log"
    [[ $status -eq 0 ]] || failed+=("$lane")
  done
fi
echo "== time of each step (${SECONDS} s in all, $(children_cpu $$) CPU-s):"
cat "$logs/timings"
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "== failed: the ${failed[*]} lane(s)" >&2
  exit 1
fi
