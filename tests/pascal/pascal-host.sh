#!/usr/bin/env bash
# Builds the Free Pascal host with the i386 compiler (unpacked in FPC_ROOT)
# from the PlexaNoUI unit and runs it on a new embedded database against the
# i386 library. pascal-host.sh FPC_ROOT LIBRARY_FOLDER SCHEMA_FOLDER
# Run by scripts/test-i386.sh, inside its namespace with its lock folders.
set -euo pipefail
fpc_root="$1" lib_dir="$2" schema="$3"
here="$(cd "$(dirname "$0")" && pwd)" include="$(cd "$here/../../include" && pwd)"
work=$(mktemp -d "${TMPDIR:-/tmp}/plexa-pascal.XXXXXX")
trap 'rm -rf "$work"' EXIT
compiler="$fpc_root/usr/lib/i386-linux-gnu/fpc/3.2.2"
timeout 300 "$compiler/ppc386" -n -O1 -Fu"$compiler/units/i386-linux/*" -Fu"$include" \
  -Fl/usr/lib/i386-linux-gnu -Fl"$lib_dir" -k-rpath="$lib_dir" -FU"$work" -o"$work/PascalHost" \
  "$here/PascalHost.pas" >"$work/compile.log" 2>&1 || { cat "$work/compile.log"; exit 1; }
bash "$schema/create-db.sh" "$work/desk.fdb" --sample >/dev/null
printf '1;maria;Maria Petrova;Plexa\n' >"$work/users.txt"
mkdir -p "$work/home" "$work/tmp"
HOME="$work/home" TMPDIR="$work/tmp" PLEXA_LOGIN_LIBRARY_DIR="$lib_dir" \
  timeout 300 "$work/PascalHost" ":$work/desk.fdb" "$work/users.txt"
