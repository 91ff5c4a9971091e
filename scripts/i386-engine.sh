#!/usr/bin/env bash
# Makes a private root of the i386 Firebird engine in DEST (given) and prints
# it. scripts/test-i386.sh mounts this root over the i386 client's own folder
# inside a mount namespace of its own, where the client looks for its
# engine, character sets and settings.
set -euo pipefail
dest="$1"
client_root=/usr/lib/i386-linux-gnu/firebird/3.0
if [ ! -f "$dest/plugins/libEngine12.so" ]; then
  bash "$(dirname "$0")/unpack-i386.sh" "$dest.packages" firebird3.0-server-core:i386
  engine="$dest.packages$client_root"
  rm -rf "$dest.part" && mkdir -p "$dest.part"
  cp -a "$client_root/." "$dest.part/"
  cp -rL "$engine/plugins" "$engine/intl" "$dest.part/"
  [ -d "$engine/UDF" ] && cp -r "$engine/UDF" "$dest.part/"
  for conf in firebird.conf plugins.conf databases.conf; do cp "/etc/firebird/3.0/$conf" "$dest.part/"; done
  cp /etc/firebird/3.0/fbintl.conf "$dest.part/intl/"
  rm -rf "$dest" && mv "$dest.part" "$dest"
fi
echo "$dest"
