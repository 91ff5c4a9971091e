#!/usr/bin/env bash
# Fails when a file of a layer under src/ includes a file of a layer above it.
# The order is the design's: each folder may include only itself and those
# listed before it.
set -euo pipefail
src="${1:?usage: check-layers.sh SRC_DIR}"
layers=(platform data reference session payers interest taxorders payments rendering takings cashreg api)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }

status=0
for layer in "${layers[@]}"; do
  [ -d "$src/$layer" ] || continue
  own=$(rank "$layer")
  while IFS=: read -r file line target; do
    used=$(rank "$target")
    if [ "$used" -gt "$own" ]; then
      echo "${file#$src/}:$line: $layer includes $target/, a layer above it" >&2
      status=1
    fi
  done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z]+/' "$src/$layer" \
             | sed -E 's/^([^:]+):([0-9]+):.*"([a-z]+)\/$/\1:\2:\3/')
done
[ "$status" -eq 0 ] && echo "every layer includes only itself and the layers below it"
exit "$status"
