# Time limits for the steps of the scripts and tests that can hang on a
# stuck database engine (sourced, not run).
#   source "$root/scripts/time-limit.bash"
#   limited SECONDS COMMAND [ARG]...
# runs the command under a time limit (PLEXA_STEP_TIMEOUT, when set, replaces
# SECONDS); when the limit runs out the command is ended (killed 5 s after
# the polite signal), the step is named on standard error and the status is
# that of timeout(1): 124.
limited() {
  local seconds=${PLEXA_STEP_TIMEOUT:-$1} rc=0
  shift
  timeout -k 5 "$seconds" "$@" || rc=$?
  if [[ $rc -eq 124 || $rc -eq 137 ]]; then
    echo "TIME LIMIT: '$*' did not finish within $seconds s; an embedded Firebird engine may be stuck in its lock folder (${FIREBIRD_LOCK:-/tmp/firebird})" >&2
    return 124
  fi
  return $rc
}
