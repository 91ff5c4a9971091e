#!/usr/bin/env bash
# Linux i386: builds the library, its tests and plexa-desk with the i386
# toolchain into build-i386/ (or $PLEXA_I386_BUILD_DIR) and runs them: unit,
# integration (embedded i386 engine; the loopback server of
# scripts/start-firebird.sh when its PLEXA_FB_* settings are exported),
# host-level and plexa-desk tests, the export and stack-cleanup checks; then
# a Free Pascal host declared from include/plexanoui.pas.
#
# The i386 engine runs with a lock folder of this run's own, and the x86-64
# isql-fb that builds the test databases with another: a 32-bit and a 64-bit
# engine sharing a lock folder deadlock every Firebird process of the machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PLEXA_I386_BUILD_DIR:-$root/build-i386}"
timeout 600 cmake -S "$root" -B "$build" -G Ninja -C "$root/cmake/TestedOnly.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/linux-i386.cmake" -DPLEXA_BUILD_BENCH=OFF >/dev/null
timeout 1800 cmake --build "$build" -j"$(nproc)"
# The schema databases the tests copy are built once per run.
rm -rf "$build/test-databases"
engine=$(bash "$root/scripts/i386-engine.sh" "$build/firebird-i386")
# Debian's i386 Free Pascal, for the Pascal host.
bash "$root/scripts/unpack-i386.sh" "$build/fpc-i386" fp-compiler-3.2.2:i386 fp-units-rtl-3.2.2:i386

run=$(mktemp -d "${TMPDIR:-/tmp}/plexa-i386.XXXXXX")
trap 'rm -rf "$run"' EXIT
mkdir -p "$run/lock-i386" "$run/lock-x86-64" "$run/bin"
for tool in isql-fb gfix; do
  printf '#!/bin/sh\nFIREBIRD_LOCK=%s exec /usr/bin/%s "$@"\n' "$run/lock-x86-64" "$tool" >"$run/bin/$tool"
  chmod +x "$run/bin/$tool"
done
# No libpq for i386: the PostgreSQL dialect is left out of this build.
unset PLEXA_PG_HOST PLEXA_PG_PORT PLEXA_PG_USER PLEXA_PG_PASSWORD PLEXA_PG_DATABASE
# The x86-64 tools are reached only through the wrappers above.
unset ISQL

# Inside a mount namespace of its own, the unpacked engine stands where the
# i386 client looks for it; nothing outside this run sees the mount.
# A test that hangs is run once more: the i386 engine now and then hangs in
# its detach when a host unloads the library while connected (an engine
# thread waits for the loader lock that the unload holds); a second hang
# fails the run.
timeout 2400 unshare --mount --propagation private bash -c '
  set -euo pipefail
  mount --bind "$1" /usr/lib/i386-linux-gnu/firebird/3.0
  export FIREBIRD_LOCK="$2" PATH="$3:$PATH"
  ctest --test-dir "$4" --output-on-failure -j"$(nproc)" --timeout 300 --repeat after-timeout:2 \
    -E "^(desks|install|concurrency|whole|layers|db)\\."
  echo "== the Free Pascal host"
  bash "$5/tests/pascal/pascal-host.sh" "$4/fpc-i386" "$4/lib" "$5/db/firebird"
' i386-suite "$engine" "$run/lock-i386" "$run/bin" "$build" "$root"
