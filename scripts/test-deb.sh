#!/usr/bin/env bash
# The Debian packages end to end, as an administrator installs a cash desk:
# builds them with debhelper (and once more as a higher version, a rebuild),
# runs lintian on every package (an E: or W: tag fails), installs them with
# apt-get, runs plexa-desk from the installed files (the demo, a cashier of
# the group plexa), upgrades to the rebuild, removes and purges them. Run as
# root.
#   test-deb.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
packages=(libplexanoui6 libplexanoui-common libplexanoui-dev plexa-desk)

log() { echo "test-deb: $*" >&2; }
fail() { log "FAIL: $*"; exit 1; }
installed_version() { dpkg-query -W -f='${Status} ${Version}' "$1" 2>/dev/null | sed -n 's/^install ok installed //p'; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" </dev/null; }

[[ $(id -u) -eq 0 ]] || fail "must run as root"
# The packages are installed machine-wide: two runs on one machine (several
# work trees) take turns instead of removing each other's installation.
exec 9>/run/lock/plexa-test-deb.lock
flock -w 1800 9 || fail "another package test held the machine for 30 minutes"
for package in "${packages[@]}"; do
  [[ -z $(installed_version "$package") ]] || fail "$package is installed already; remove it first"
done
# The earlier single package is replaced by these: installing them over it
# is the upgrade an installation of it takes.
[[ -z $(installed_version plexanoui) ]] || log "the single package plexanoui is installed: the packages replace it"
had_group=0
getent group plexa >/dev/null && had_group=1

work=$(mktemp -d)
chmod 755 "$work"  # apt and lintian read the packages as their own users
cashier=plexadebc$$
installed=0
cleanup() {
  local rc=$?
  if [[ $installed -eq 1 ]]; then dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true; fi
  userdel -r "$cashier" >/dev/null 2>&1 || true
  # The group only once no file mode of dpkg's names it (dpkg refuses to
  # work with an override of a group that is gone).
  if [[ $had_group -eq 0 ]] && ! dpkg-statoverride --list | grep -q ' plexa '; then
    groupdel plexa >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT

# The version the build gives everything: the header's, the changelog's.
version=$(sed -n 's/^#define PLEXANOUI_VERSION "\(.*\)"$/\1/p' "$root/include/plexanoui.h")
[[ $(dpkg-parsechangelog -l "$root/debian/changelog" -S Version) == "$version" ]] ||
  fail "debian/changelog's version is not the header's $version"
# A rebuild's version sorts above the version it rebuilds.
rebuilt_version="$version+rebuild1"
# Without debugging records: the packages throw them away (noautodbgsym),
# and GCC generates the same code with -g as without; they took nearly a
# third of the compile time.
DEB_CFLAGS_STRIP=-g DEB_CXXFLAGS_STRIP=-g bash "$root/scripts/build-debs.sh" "$work/debs" "$work/rebuilt" "$rebuilt_version" >/dev/null
log "built $(cd "$work/debs" && echo *.deb)"

# lintian on every package: no error and no warning (the overrides in
# debian/ say why each is there); the informational tags are shown. (The
# rebuild holds the same files.)
chmod -R a+rX "$work/debs" "$work/rebuilt"
runuser -u nobody -- lintian --info --display-info --pedantic "$work"/debs/*.deb \
  >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log" >&2
if grep -Eq '^[EW]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi
log "lintian: no error and no warning"

installed=1
apt install "$work"/debs/*.deb >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
for package in "${packages[@]}"; do
  [[ $(installed_version "$package") == "$version" ]] || fail "$package $version is not installed"
done
log "installed"

# The installation: the group, the data folder, the conffile, and the
# files in their folders.
getent group plexa >/dev/null || fail "no group plexa"
[[ $(stat -c '%U:%G %a' /var/lib/plexa) == "root:plexa 2770" ]] || fail "/var/lib/plexa: $(stat -c '%U:%G %a' /var/lib/plexa)"
[[ $(stat -c '%U:%G %a' /etc/plexa/plexanoui.conf) == "root:plexa 640" ]] ||
  fail "/etc/plexa/plexanoui.conf: $(stat -c '%U:%G %a' /etc/plexa/plexanoui.conf)"
dpkg-query -W -f='${Conffiles}\n' libplexanoui-common | grep -q '/etc/plexa/plexanoui.conf' ||
  fail "/etc/plexa/plexanoui.conf is no conffile"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for file in /usr/lib/$multiarch/libplexanoui.so.6 /usr/lib/$multiarch/libplexanoui-c.so.6 \
            /usr/lib/$multiarch/plexanoui/libVisLGAPI.so /usr/include/plexanoui_c.h \
            /usr/lib/$multiarch/libplexanoui.so /usr/include/plexanoui.h /usr/lib/$multiarch/pkgconfig/plexanoui.pc \
            /usr/share/man/man1/plexa-desk.1.gz /usr/share/plexanoui/db/firebird/create-db.sh; do
  [[ -e $file ]] || fail "$file is not installed"
done

# A clean environment outside the source and build trees: only what the
# packages installed is used. The embedded engines of this test lock in a
# folder of its own (never meeting another run's engines), which the engine
# gives to its group firebird, so that a cashier of that group may use it.
mkdir -p "$work/desk"
install -d -m 2770 -g firebird "$work/locks" 2>/dev/null || install -d -m 2770 "$work/locks"
cd "$work/desk"
run_clean() { env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/desk" FIREBIRD_LOCK="$work/locks" "$@"; }
[[ $(run_clean sh -c 'command -v plexa-desk') == /usr/bin/plexa-desk ]] || fail "plexa-desk is not in /usr/bin"
shown=$(run_clean plexa-desk --version)
log "$shown"
[[ $(sed -n 1p <<<"$shown") == "plexa-desk $version" ]] || fail "--version: $shown"
[[ $(sed -n 2p <<<"$shown") == "library /usr/lib/$multiarch/libplexanoui.so.$version (soname libplexanoui.so.6)" ]] ||
  fail "--version names another library: $shown"
[[ $(run_clean plexa-desk -V) == "$shown" ]] || fail "-V is not --version"
run_clean man -P cat plexa-desk 2>/dev/null | grep -c 'desk-login' >/dev/null || fail "man plexa-desk shows no manual page"
run_clean bash "$root/tests/desk/demo.sh" /usr/bin/plexa-desk >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log"; fail "plexa-desk demo from the installed files"; }
log "plexa-desk demo ran from the installed files"

# A cashier of the group plexa (and of firebird, for the engine's locks)
# works on a desk in /var/lib/plexa that root created.
run_clean plexa-desk init-db /var/lib/plexa/desk.fdb --sample >/dev/null
echo "grant PLEXA_DESK to CASHDESK; commit;" | run_clean isql-fb -q -user SYSDBA /var/lib/plexa/desk.fdb
groups=plexa
getent group firebird >/dev/null && groups+=,firebird
useradd --create-home --home-dir "$work/$cashier" --groups "$groups" "$cashier"
printf '1;maria;;Plexa\n' >/var/lib/plexa/desk.users
desk_session=(--db /var/lib/plexa/desk.fdb --users-file /var/lib/plexa/desk.users --user 1)
run_cashier() {
  runuser -u "$cashier" -- env -i PATH=/usr/bin:/bin HOME="$work/$cashier" FIREBIRD_LOCK="$work/locks" \
    PLEXA_DB_USER=CASHDESK PLEXA_DB_PASSWORD=unused plexa-desk "$@" "${desk_session[@]}"
}
payer=$(run_cashier payer add --name 'Иван Петров' | sed -nE 's/^Payer ([0-9]+)[^:]*:.*/\1/p')
order=$(run_cashier order add --payer "$payer" --tax 7 | sed -nE 's/^Tax order ([0-9]+) .*/\1/p')
run_cashier pay --orders "$order" | grep -q '^Document 1 paid' || fail "the cashier could not pay in /var/lib/plexa"
log "a cashier of the group plexa paid on /var/lib/plexa/desk.fdb"

# The administrator's edit of the conffile survives the upgrade to the
# rebuild, and so do the modes and the database.
echo "# edited by the administrator" >>/etc/plexa/plexanoui.conf
apt install "$work"/rebuilt/*.deb >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "the upgrade"; }
for package in "${packages[@]}"; do
  [[ $(installed_version "$package") == "$rebuilt_version" ]] || fail "$package was not upgraded"
done
grep -q '^# edited by the administrator$' /etc/plexa/plexanoui.conf || fail "the upgrade lost the edit of the conffile"
[[ $(stat -c '%G %a' /var/lib/plexa) == "plexa 2770" ]] || fail "the upgrade changed /var/lib/plexa"
[[ $(stat -c '%G %a' /etc/plexa/plexanoui.conf) == "plexa 640" ]] || fail "the upgrade changed the conffile's mode"
[[ -f /var/lib/plexa/desk.fdb ]] || fail "the upgrade lost the database"
run_cashier counters show >/dev/null || fail "the cashier after the upgrade"
log "upgraded to $rebuilt_version"

cd "$work"
for package in "${packages[@]}"; do
  dpkg-query -L "$package" | while read -r path; do [[ -d $path ]] || echo "$path"; done
done | grep -v '^/etc/plexa/plexanoui.conf$' >"$work/files"
grep -q '/plexa-desk$' "$work/files" || fail "dpkg lists no files of the packages"

# Removed: the files go, the conffile and the databases stay.
apt remove "${packages[@]}" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove"; }
while read -r path; do
  [[ ! -e $path && ! -L $path ]] || fail "$path is left after the removal"
done <"$work/files"
[[ -f /etc/plexa/plexanoui.conf && -f /var/lib/plexa/desk.fdb ]] || fail "the removal took the conffile or the database"
log "removed"

# Purged: the conffile and the modes go; the data folder goes once the
# administrator has taken the databases away.
rm -f /var/lib/plexa/desk.fdb /var/lib/plexa/desk.users
# (apt no longer knows packages that came from files once they are removed.)
dpkg --purge "${packages[@]}" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "dpkg --purge"; }
installed=0
for package in "${packages[@]}"; do
  [[ -z $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -v 'not-installed') ]] || fail "$package is left"
done
for path in /etc/plexa /var/lib/plexa /usr/share/plexanoui /usr/lib/$multiarch/plexanoui; do
  [[ ! -e $path ]] || fail "$path is left after the purge"
done
if dpkg-statoverride --list | grep plexa; then fail "a file mode of the packages is left"; fi
log "purged cleanly"
