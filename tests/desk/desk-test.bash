# The common start of plexa-desk's test scripts: the program, a private
# folder removed at the end, no settings file of the person running them,
# and a count of failures.
#   source desk-test.bash PLEXA-DESK
set -euo pipefail
desk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work TMPDIR=$work PLEXA_CASHREG_FALLBACK=$work/none.ini
unset PLEXA_DESK_CONFIG
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Ends the script: the failures counted, or "NAME: all good".
finish() {
  [[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
  echo "$1: all good"
}
