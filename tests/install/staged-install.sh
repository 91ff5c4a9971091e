#!/usr/bin/env bash
# Installs the build into a staging prefix and uses it as an integrator does:
# a tiny host built through find_package and through pkg-config, each of
# which must load the staged library, and the installed plexa-desk on a
# database made from the installed scripts.
#   staged-install.sh BUILD-DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/time-limit.bash"
build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
# Nothing of the build or source tree may be chosen from the environment.
unset PLEXA_LIBRARY PLEXA_SCHEMA_DIR PLEXA_LOGIN_LIBRARY_DIR PLEXA_DESK_CONFIG
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage" >/dev/null
pc=$(find "$stage" -name plexanoui.pc)
[[ -n $pc ]] || fail "no plexanoui.pc installed"
for f in include/plexanoui.h bin/plexa-desk share/plexanoui/db/firebird/create-db.sh \
         share/plexanoui/db/postgres/sv.sql share/doc/plexanoui/examples/plexanoui.conf; do
  [[ -e $stage/$f ]] || fail "$f is not installed"
done

# The host prints the version, then the staged file it was loaded from.
check_host() {
  local what=$1 out
  out=$("${@:2}") || fail "$what: the host failed"
  echo "$what: $out" >&2
  [[ $(sed -n 1p <<<"$out") =~ ^PlexaNoUIVersion\ [0-9]+$ ]] || fail "$what: no version"
  [[ $(sed -n 2p <<<"$out") == "loaded from $stage/"* ]] || fail "$what: not the staged library"
  sed -n 1p <<<"$out"
}

cmake -S "$here/host" -B "$work/by-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$stage" >/dev/null
cmake --build "$work/by-cmake" >/dev/null
by_cmake=$(check_host find_package "$work/by-cmake/tiny-host")
# The version file refuses another major version.
if cmake -S "$here/host" -B "$work/wrong-version" -G Ninja -DCMAKE_PREFIX_PATH="$stage" \
     -DPLEXA_WANTED_VERSION=7 >"$work/wrong-version.log" 2>&1; then
  fail "find_package accepted version 7"
fi

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
[[ $(pkg-config --modversion plexanoui) == "$(sed -n 's/^Version: //p' "$pc")" ]] || fail "pkg-config version"
# shellcheck disable=SC2046 # the flags are words
c++ -std=c++17 -o "$work/by-pkg-config" "$here/host/main.cpp" $(pkg-config --cflags --libs plexanoui) \
  -Wl,-rpath,"$(pkg-config --variable=libdir plexanoui)"
by_pkg_config=$(check_host pkg-config "$work/by-pkg-config")
[[ $by_cmake == "$by_pkg_config" ]] || fail "the two hosts disagree"

desk=$stage/bin/plexa-desk
version=$("$desk" version)
echo "$version"
[[ $version == *"($stage/"* ]] || fail "plexa-desk did not load the staged library"
bash "$here/../desk/demo.sh" "$desk" >"$work/demo.log" || { cat "$work/demo.log"; fail "plexa-desk demo"; }
# init-db takes the installed scripts: without the staged sample it fails.
rm "$stage/share/plexanoui/db/firebird/sample.sql"
if limited 120 "$desk" init-db "$work/no-sample.fdb" --sample >/dev/null 2>&1; then
  fail "init-db did not use the installed scripts"
fi
echo "staged installation: all good"
