# Gives the embedded Firebird engines of this run a lock folder of their own
# (sourced by scripts/test.sh). By default every embedded engine of the
# machine shares /tmp/firebird, so one stuck process there stops every other
# run on the machine; with a folder of its own a run can hang only itself,
# and the time limits end it. The folder is removed when the run ends. A
# 32-bit engine must never share a lock folder with a 64-bit one.
FIREBIRD_LOCK=$(mktemp -d "${TMPDIR:-/tmp}/plexa-fblock.XXXXXX")
export FIREBIRD_LOCK
trap 'rm -rf -- "$FIREBIRD_LOCK"' EXIT
