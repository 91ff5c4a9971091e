#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian 12).
# The runtime dependencies of the Debian package are among them, so that the
# package test installs it with apt-get without downloading anything.
# With --32bit also what the 32-bit builds and their tests need: the i386
# architecture with the i386 Firebird client and GoogleTest, the multilib
# compiler, mingw-w64 for the Windows DLL and Wine (the i386 Free Pascal
# compiler and Firebird engine are unpacked by scripts/unpack-i386.sh).
set -euo pipefail
packages=(g++ cmake ninja-build make pkg-config googletest libgtest-dev
          firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
          libpq-dev libpq5 postgresql postgresql-client iproute2 dpkg-dev file locales gcc python3
          debhelper lintian man-db clang clang-tidy)
# plexa-desk's tests: a cashier's day in a real terminal.
packages+=(tmux)
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ "${1:-}" = "--32bit" ]; then
  packages+=(g++-multilib libfbclient2:i386 libgtest-dev:i386 g++-mingw-w64-i686-posix
             binutils-mingw-w64-i686 wine wine32:i386 util-linux)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
    $SUDO apt-get update -q
  fi
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
# The documents take their currency format from the monetary locale; the
# tests check it with the Bulgarian one. Made after every package, because
# an upgrade of the C library that i386 packages pull in rebuilds the locale
# archive without them.
for loc in bg_BG en_US; do
  if ! locale -a 2>/dev/null | grep -qix "${loc}.utf8"; then
    $SUDO localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
