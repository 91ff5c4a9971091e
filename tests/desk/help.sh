#!/usr/bin/env bash
# plexa-desk's help and its answers to wrong calls: every command has its
# --help, every documented option is accepted, and a wrong call ends with a
# clear message and the usage (exit 2), never a crash.
#   help.sh PLEXA-DESK
set -euo pipefail
desk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset PLEXA_DESK_CONFIG
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$desk" --help >"$work/overview" || fail "--help did not succeed"
grep -q '^usage: plexa-desk COMMAND' "$work/overview" || fail "--help shows no usage"
commands=$(sed -n '/^Commands:/,/^$/p' "$work/overview" | awk 'NF && !/^Commands:/ { print $1 }')
[[ -n $commands ]] || fail "--help lists no commands"
for command in $commands; do
  for call in "$command --help" "help $command" "$command -h"; do
    # shellcheck disable=SC2086 # the call is words
    out=$("$desk" $call) || fail "plexa-desk $call did not succeed"
    [[ $out == "usage: plexa-desk $command"* ]] || fail "plexa-desk $call: $out"
  done
done

# Each option a command documents is taken: the call gets past the options
# and fails only at opening a database that is not there (exit 3).
missing_db=(--db "$work/missing.fdb")
check_options() {
  local command=$1; shift
  local option value rc
  for option in $("$desk" "$command" --help | sed -n '/^Arguments and options:/,/^$/p' | awk '$1 ~ /^--/ { print $1 }'); do
    case $option in --to-date) value=01.01.2026 ;; *) value=1 ;; esac
    rc=0
    "$desk" "$command" add "$@" "$option" "$value" "${missing_db[@]}" --user 1 >/dev/null 2>"$work/err" || rc=$?
    [[ $rc -eq 3 ]] || fail "$command add $option $value: exit $rc: $(cat "$work/err")"
  done
}
check_options payer --name X
check_options order --payer 1 --tax 1

# Wrong calls: the exit code 2, the message and the usage on standard error.
printf 'db=%s\n' "$work/from-config.fdb" >"$work/desk.conf"
while IFS='|' read -r call message; do
  rc=0
  eval "\"\$desk\" $call" >"$work/out" 2>"$work/err" || rc=$?
  [[ $rc -eq 2 ]] || { fail "plexa-desk $call: exit $rc"; continue; }
  grep -qF -- "$message" "$work/err" || fail "plexa-desk $call: no '$message' in: $(cat "$work/err")"
  grep -q '^usage: plexa-desk' "$work/err" || fail "plexa-desk $call: no usage"
done <<'CASES'
|usage: plexa-desk COMMAND
frob|unknown command frob
help frob|unknown command frob
init-db|the PATH of the new database is missing
init-db x.fdb --smaple|unknown option --smaple
init-db x.fdb y.fdb|unexpected argument y.fdb
version extra|unexpected argument extra
demo a.fdb b.fdb|unexpected argument b.fdb
demo --fast|unknown option --fast
payer|the action add is missing
payer list --name X|unknown action list
payer add --name|the option --name needs a value
payer add --name X --nmae Y|unknown option --nmae
payer add --name X stray|unexpected argument stray
payer add --egn 1|a payer needs --name
payer add --name X --db|the option --db needs a value
payer add --name X --user abc|--user needs a user id, not abc
order add --payer 1|an order needs --payer and --tax
order add --payer 1 --tax 1 --year abc|--year abc is not valid
order add --payer 1 --tax 1 --to-date 31.13.2026|--to-date 31.13.2026 is not valid
order add --payer 1 --tax 1 --config|the option --config needs a value
prices|the TAX_ID is missing
prices x|the tax id x is not an integer
prices 7 8|unexpected argument 8
prices 7 --tax 1|unknown option --tax
prices 7 --config "$work/none.conf"|cannot read the settings file
annul|the document ID is missing
annul 12|a cancellation needs --reason
annul x --reason r|the document id x is not a positive integer
annul 12 13 --reason r|unexpected argument 13
annul 12 --reason|the option --reason needs a value
annul 12 --reason r --force|unknown option --force
takings|the action show, settle or pending is missing
takings list --db x.fdb|unknown action list
takings show --db x.fdb|takings show needs either --order ID or --document ID
takings show --order 1 --document 2 --db x.fdb|takings show needs either --order ID or --document ID
takings show --order x --db x.fdb|--order needs a positive integer, not x
takings show --order 0 --db x.fdb|--order needs a positive integer, not 0
takings show --order 1|the database is missing
takings show --payer 1 --db x.fdb|unknown option --payer
takings show --order|the option --order needs a value
takings show --order 1 extra --db x.fdb|unexpected argument extra
takings settle --db x.fdb|takings settle needs --document ID
document|the action show is missing
document show --db x.fdb|the document ID is missing
document show x1 --db x.fdb|the document id x1 is not a positive integer
takings settle --order 1 --db x.fdb|unknown option --order
takings settle --document -4 --db x.fdb|--document needs a positive integer, not -4
takings pending --order 1 --db x.fdb|unknown option --order
takings pending|the database is missing
takings show --pending --db x.fdb|unknown option --pending
takings settle --pending --document 2 --db x.fdb|unknown option --document
CASES

# The command line wins over --config, wherever --config stands.
rc=0
"$desk" prices 7 --db "$work/from-line.fdb" --config "$work/desk.conf" >/dev/null 2>"$work/err" || rc=$?
[[ $rc -eq 3 ]] && grep -q 'from-line.fdb' "$work/err" || fail "--config won over --db: $(cat "$work/err")"
PLEXA_DESK_CONFIG=$work/desk.conf "$desk" prices 7 >/dev/null 2>"$work/err" || true
grep -q 'from-config.fdb' "$work/err" || fail "\$PLEXA_DESK_CONFIG was not read: $(cat "$work/err")"

# The manual page comes from the same table: every command and every option
# of its help, and groff finds nothing wrong with it.
"$desk" --man-page >"$work/plexa-desk.1" || fail "--man-page did not succeed"
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$work/plexa-desk.1" 2>"$work/man-err" | col -b >"$work/man.txt"
[[ ! -s $work/man-err ]] || fail "the manual page has errors: $(cat "$work/man-err")"
for command in $commands; do
  grep -q "^   $command\$" "$work/man.txt" || fail "the manual page has no section $command"
  while read -r option; do
    grep -qF -- "$option" "$work/man.txt" || fail "the manual page lacks $option of $command"
  done < <("$desk" "$command" --help | sed -n '/^Arguments and options:/,/^$/p' | awk '$1 ~ /^-/ { print $1 }')
done
grep -q 'PlexaNoUI [0-9.]*' "$work/man.txt" || fail "the manual page names no version"

[[ $failures -eq 0 ]] || { echo "$failures failures"; exit 1; }
echo "plexa-desk help and usage errors: all good"
