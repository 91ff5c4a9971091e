#!/usr/bin/env bash
# The Debian package end to end, as an administrator installs a cash desk:
# builds plexanoui_<version>_<architecture>.deb from a finished build,
# installs it with apt-get, runs plexa-desk demo and the subcommands from the
# installed files only, and removes the package again. Run as root.
#   test-deb.sh [BUILD-DIR]     (default: $PLEXA_BUILD_DIR, else build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${PLEXA_BUILD_DIR:-$root/build}}"

log() { echo "test-deb: $*" >&2; }
fail() { log "FAIL: $*"; exit 1; }
is_installed() { dpkg-query -W -f='${Status}' plexanoui 2>/dev/null | grep -q "install ok installed"; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" </dev/null; }

[[ $(id -u) -eq 0 ]] || fail "must run as root"
# The package is installed machine-wide: two runs on one machine (several
# work trees) take turns instead of removing each other's installation.
exec 9>/run/lock/plexa-test-deb.lock
flock -w 1800 9 || fail "another package test held the machine for 30 minutes"
is_installed && fail "plexanoui is installed already; remove it first (apt-get remove plexanoui)"

work=$(mktemp -d)
chmod 755 "$work"  # apt reads the package as its own user
installed=0
cleanup() {
  local rc=$?
  if [[ $installed -eq 1 ]]; then apt remove --purge plexanoui >/dev/null 2>&1 || true; fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/packages") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work/packages" -maxdepth 1 -name 'plexanoui_*.deb')
[[ -n $deb ]] || fail "cpack made no plexanoui_*.deb"
log "built $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libfbclient2 libpq5; do
  [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done

installed=1
apt install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
is_installed || fail "the package is not installed"
log "installed"

# A clean environment outside the source and build trees: only what the
# package installed is used. The embedded engine keeps the run's own lock
# folder when it has one.
mkdir -p "$work/desk"
cd "$work/desk"
run_clean() {
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/desk" ${FIREBIRD_LOCK:+FIREBIRD_LOCK="$FIREBIRD_LOCK"} "$@"
}
[[ $(run_clean sh -c 'command -v plexa-desk') == /usr/bin/plexa-desk ]] || fail "plexa-desk is not in /usr/bin"
version=$(run_clean plexa-desk version)
log "$version"
[[ $version == *"(/usr/lib/"* ]] || fail "plexa-desk did not load the installed library"
run_clean plexa-desk --help >/dev/null || fail "plexa-desk --help"
run_clean bash "$root/tests/desk/demo.sh" /usr/bin/plexa-desk >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log"; fail "plexa-desk demo from the installed files"; }
log "plexa-desk demo ran from the installed files"

cd "$work"
dpkg-query -L plexanoui | while read -r path; do [[ -d $path ]] || echo "$path"; done >"$work/files"
grep -q '/plexa-desk$' "$work/files" || fail "dpkg lists no files of the package"
apt remove --purge plexanoui >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
installed=0
is_installed && fail "the package is still installed"
while read -r path; do
  [[ ! -e $path && ! -L $path ]] || fail "$path is left after the removal"
done <"$work/files"
for folder in /usr/share/plexanoui /usr/share/doc/plexanoui; do
  [[ ! -e $folder ]] || fail "$folder is left after the removal"
done
log "removed cleanly"
