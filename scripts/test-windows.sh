#!/usr/bin/env bash
# The Windows i686 DLL: cross-built with mingw-w64 into build-win/ (or
# $PLEXA_WINDOWS_BUILD_DIR); its export table and each export's stack cleanup
# checked; then, under Wine in a prefix of this build's own, the Windows host
# (every call that needs no database, and the initialisation without
# fbclient.dll) and the unit tests that need no database.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PLEXA_WINDOWS_BUILD_DIR:-$root/build-win}"
table="$root/src/api/exports/plexanoui.exports"
timeout 600 cmake -S "$root" -B "$build" -G Ninja -C "$root/cmake/TestedOnly.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/windows-i686.cmake" >/dev/null
timeout 1800 cmake --build "$build" -j"$(nproc)"
dll="$build/lib/plexanoui.dll"
echo "== plexanoui.dll: exports"
bash "$root/tests/exports/check-exports.sh" "$dll" "$table"
bash "$root/tests/exports/check-stdcall.sh" "$dll" "$table"

export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No Firebird client in the prefix: the host checks the clean failure.
if [ ! -f "$WINEPREFIX/system.reg" ]; then timeout 300 wine wineboot --init >/dev/null 2>&1; fi
echo "== the Windows host under Wine"
timeout 300 wine "$build/lib/plexa_wine_host.exe" "$(timeout 60 winepath -w "$dll")"
echo "== the unit tests under Wine"
timeout 600 wine "$build/lib/plexa_unit_tests.exe" --gtest_brief=1
timeout 60 wineserver -w || true
