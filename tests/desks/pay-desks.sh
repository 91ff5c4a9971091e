#!/usr/bin/env bash
# Several cash desks paying at once on the Firebird server on loopback
# (scripts/start-firebird.sh): DESKS separate processes, half of them users of
# counter set 1 and half of counter set 3, each making PAYMENTS payments of
# random sets of open orders; desks 2k and 2k+1 draw from the same orders, so
# that they race for them. Then the checker proves the invariants of the rows.
#   pay-desks.sh DESK-PROGRAM LIBRARY LOGIN-LIBRARY-DIR SCHEMA-DIR [PAYMENTS] [DESKS]
# Exits 77 (skipped) when no server is configured.
desk=$1 library=$2 login_dir=$3
export SCHEMA_DIR=$4
payments=${5:-100}
DESKS=${6:-8}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../concurrency/server-db.bash
source "$here/../concurrency/server-db.bash"
# shellcheck source=pay-checker.bash
source "$here/pay-checker.bash"
export PLEXA_LOGIN_LIBRARY_DIR=$login_dir

db=$(make_server_db pay-desks --sample)
# The two counter sets are the users' own.
server_sql "$db" <<<"UPDATE USERS SET USER_DC_ID = 1 WHERE USER_ID = 1; COMMIT;" >/dev/null
remember_counter_starts "$db"
printf '1;maria;Maria Petrova;Plexa\n3;elena;Elena Dimitrova;Plexa\n' >"$WORK/users.txt"

# Orders enough for every pair of desks: a payment takes two on average, and
# a desk skips those it sees the other desk of its pair had paid.
pairs=$(((DESKS + 1) / 2))
per_pair=$((payments * 5 + 20))
started=$(date +%s.%N)
pids=()
for ((p = 0; p < pairs; ++p)); do
  mkdir -p "$WORK/maker-$p"
  "$desk" create "$library" "$db" "$WORK/users.txt" "$WORK/maker-$p" "$per_pair" >"$WORK/orders-$p" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || { echo "creating the orders failed"; exit 1; }; done
made=$(date +%s.%N)

pids=()
for ((i = 0; i < DESKS; ++i)); do
  mkdir -p "$WORK/desk-$i"
  user=$((i % 2 == 0 ? 1 : 3))
  "$desk" pay "$library" "$db" "$WORK/users.txt" "$WORK/desk-$i" "$user" $((1000 + i)) "$payments" \
    "$WORK/orders-$((i / 2))" >"$WORK/desk-$i.out" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=$((failed + 1))
    echo "desk $i did not make its $payments payments:"
    grep -v '^PAID' "$WORK/desk-$i.out" | tail -5
  fi
done
paid_at=$(date +%s.%N)

outputs=("$WORK"/desk-*.out)
paid=$(cat "${outputs[@]}" | grep -c '^PAID' || true)
refused=$(cat "${outputs[@]}" | grep -c '^REFUSED' || true)
other=$(awk '$1 == "REFUSED"' "${outputs[@]}" | grep -cv 'were paid by another payment meanwhile\|There is something corrupt here!' || true)
worst=$(awk '$1 == "PAID" || $1 == "REFUSED" { ms = $1 == "PAID" ? $3 : $2; if (ms > w) w = ms } END { print w + 0 }' "${outputs[@]}")
printf '%d desks x %d payments: %d paid, %d refused (another desk had paid an order first; %d other refusals), ' \
  "$DESKS" "$payments" "$paid" "$refused" "$other"
awk -v a="$started" -v b="$made" -v c="$paid_at" -v n="$paid" -v w="$worst" \
  'BEGIN { printf "orders made in %.1f s, payments in %.1f s (%.1f per second), worst payment %.0f ms\n", b - a, c - b, n / (c - b), w }'
echo "refusals seen:"
awk '$1 == "REFUSED" { $1 = $2 = $3 = ""; sub(/^ +/, ""); print }' "${outputs[@]}" | sed 's/[0-9][0-9,]*/N/g' | sort | uniq -c | sed 's/^/  /'

echo "checker:"
broken=0
check_payments "$db" || broken=$((broken + $?))
check_reported_payments "$db" "${outputs[@]}" || broken=$((broken + $?))
check_settlements "$db" || broken=$((broken + $?))
[[ $failed -eq 0 && $other -eq 0 && $broken -eq 0 ]] || { echo "several desks paying: FAILED"; exit 1; }
echo "several desks paying: numbers gap-free and unique, nothing paid twice, nothing half-written"
