#!/usr/bin/env bash
# The C interface from an installation, as host authors use it: the example
# payment in C built from the installed files through pkg-config and through
# find_package (a C-only project), compiled as strict C99, and the Python
# example through ctypes. Each pays with a refusal in the middle and goes on.
#   c-hosts.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
unset PLEXA_LIBRARY PLEXA_SCHEMA_DIR PLEXA_LOGIN_LIBRARY_DIR PLEXA_DESK_CONFIG PLEXA_DB_USER PLEXA_DB_PASSWORD
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini PLEXA_CONFIG=$work/none.conf
# The embedded engine of this run locks in a folder of its own.
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$work/lock}
mkdir -p "$FIREBIRD_LOCK"

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage" >/dev/null
examples=$stage/share/doc/plexanoui/examples
pc=$(find "$stage" -name plexanoui-c.pc)
[[ -n $pc ]] || fail "no plexanoui-c.pc installed"
[[ -e $stage/include/plexanoui_c.h && -e $examples/payment.c && -e $examples/payment.py ]] ||
  fail "the C interface's header or the examples are not installed"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
libdir=$(pkg-config --variable=libdir plexanoui-c)
[[ $(pkg-config --libs plexanoui-c) != *stdc++* ]] || fail "pkg-config leaves the C++ run time to the host"

# shellcheck disable=SC2046 # the flags are words
cc -std=c99 -pedantic -Wall -Wextra -Werror -o "$work/by-pkg-config" "$examples/payment.c" \
  $(pkg-config --cflags --libs plexanoui-c) || fail "the C host does not build by pkg-config"
cmake -S "$examples" -B "$work/by-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$stage" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/by-cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the C host does not build by find_package"; }

"$stage/bin/plexa-desk" init-db "$work/sample.fdb" --sample >/dev/null
printf '1;maria;;Plexa\n' >"$work/users"
export PLEXA_DB_USER=SYSDBA PLEXA_DB_PASSWORD=unused

# Each host on a fresh copy of the sample database. The staging prefix is
# not on the loader's path, so the hosts are told where the libraries are.
export LD_LIBRARY_PATH=$libdir
check_host() {
  local what=$1 out
  cp "$work/sample.fdb" "$work/desk.fdb"
  out=$(timeout 120 "${@:2}" ":$work/desk.fdb" "$work/users" 2>&1) || { echo "$out"; fail "$what: the host failed"; }
  echo "--- $what" >&2
  echo "$out" >&2
  for expected in 'refused as expected: PayTaxOrders: There is something corrupt here!' \
                  'document 1: ПКO 1' 'ПРИХОДЕН КАСОВ ОРДЕР' 'document 1 annulled' 'done'; do
    grep -qF -- "$expected" <<<"$out" || fail "$what: no \"$expected\""
  done
}
check_host "C by pkg-config" "$work/by-pkg-config"
check_host "C by find_package" "$work/by-cmake/payment"
check_host "Python ctypes" python3 "$examples/payment.py"
echo "C and Python hosts: all good"
