#!/usr/bin/env bash
# Unpacks i386 Debian packages into DEST (given first, then the package
# names) without installing them: the i386 Firebird engine and Free Pascal
# compiler cannot be installed beside their x86-64 forms. apt downloads them
# from the archive its signed lists name; an unpacked DEST is kept.
set -euo pipefail
dest="$1"; shift
[ -f "$dest/.unpacked" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"   # apt's download user writes the packages there
(cd "$work" && timeout 300 apt-get download -q "$@" >"$work/log" 2>&1) ||
  { cat "$work/log"; echo "cannot download $*" >&2; exit 1; }
rm -rf "$dest" && mkdir -p "$dest"
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$dest"; done
touch "$dest/.unpacked"
