#!/usr/bin/env bash
# Builds the Debian packages (libplexanoui6, libplexanoui-common,
# libplexanoui-dev, plexa-desk) with debhelper from a clean copy of the
# source tree, and puts the .deb files into OUT-DIR.
#   build-debs.sh OUT-DIR [REBUILT-DIR VERSION]
# With REBUILT-DIR and VERSION the same build is packaged a second time as
# VERSION, a higher one, as a rebuild is (the upgrade test installs it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ $# -eq 1 || $# -eq 3 ]] || { echo "usage: build-debs.sh OUT-DIR [REBUILT-DIR VERSION]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/plexanoui
mkdir "$src"
# The tracked files and those not yet committed, never a build folder.
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$src")
[[ -f $src/debian/control ]] || { echo "build-debs: no debian/ in the copy" >&2; exit 1; }

# package OUT-DIR [DPKG-BUILDPACKAGE OPTION]...: the packages into OUT-DIR.
package() {
  local out=$1
  shift
  mkdir -p "$out"
  (cd "$src" && DEB_BUILD_OPTIONS="noautodbgsym parallel=$(nproc)" \
     timeout 1800 dpkg-buildpackage -b -us -uc "$@") >"$work/build.log" 2>&1 ||
    { grep -v '^\[[0-9]*/[0-9]*\] ' "$work/build.log" | tail -n 40 >&2
      echo "build-debs: dpkg-buildpackage failed" >&2; exit 1; }
  mv "$work"/*.deb "$out"/
  rm -f "$work"/*.buildinfo "$work"/*.changes
  ls "$out"/*.deb
}

package "$1"
if [[ $# -eq 3 ]]; then
  { printf 'plexanoui (%s) bookworm; urgency=medium\n\n  * Rebuilt.\n\n' "$3"
    printf ' -- PlexaNoUI maintainers <maintainers@plexanoui.invalid>  %s\n\n' "$(date -R)"
    cat "$src/debian/changelog"; } >"$work/changelog"
  mv "$work/changelog" "$src/debian/changelog"
  # Without cleaning, debhelper keeps the built tree and packages it again;
  # the list of the first packages goes.
  rm -f "$src/debian/files"
  package "$2" -nc
fi
