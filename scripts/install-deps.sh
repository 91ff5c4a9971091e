#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian 12).
# The runtime dependencies of the Debian package are among them, so that the
# package test installs it with apt-get without downloading anything.
set -euo pipefail
packages=(g++ cmake ninja-build make pkg-config googletest libgtest-dev
          firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
          libpq-dev libpq5 postgresql postgresql-client iproute2 dpkg-dev file locales gcc python3
          debhelper lintian man-db clang clang-tidy)
# plexa-desk's tests: a cashier's day in a real terminal.
packages+=(tmux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
# The documents take their currency format from the monetary locale; the
# tests check it with the Bulgarian one.
for loc in bg_BG en_US; do
  if ! locale -a 2>/dev/null | grep -qix "${loc}.utf8"; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
