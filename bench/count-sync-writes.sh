#!/usr/bin/env bash
# Synchronous page writes per operation of one side of a benchmark, counted
# with strace: the benchmark runs that side alone twice, with two sizes, and
# the difference of the counts over the difference of the operations leaves
# out what does not grow with them (creating the databases, attaching).
#   count-sync-writes.sh PLEXA_BENCH BENCHMARK SIDE SIZE_OPTION SMALL LARGE [options...]
# e.g. count-sync-writes.sh build/bench/plexa-bench tax-orders library --orders 100 400
set -euo pipefail
[[ $# -ge 6 ]] || { sed -n '2,7p' "$0" >&2; exit 2; }
bench=$1 benchmark=$2 side=$3 size_option=$4 small=$5 large=$6
shift 6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "<operations> <pwrite64> <fdatasync> <fsync>" for one run.
count() {
  local size=$1
  strace -f -c -e trace=pwrite64,fdatasync,fsync -o "$work/strace.$size" \
    "$bench" "$benchmark" --side "$side" --rounds 1 "$size_option" "$size" "$@" >"$work/out.$size"
  # Every comparison the side ran: its samples and the warm-up, which writes as well.
  echo "$(awk '/ only, [0-9]+ samples of [0-9]+/ {
                 for (i = 1; i <= NF; i++) { if ($i == "samples") s = $(i - 1); if ($i == "of") n = $(i + 1) + 0 }
                 total += (s + 1) * n } END { print total + 0 }' "$work/out.$size")" \
    "$(awk '$NF=="pwrite64"{print $4}' "$work/strace.$size")" \
    "$(awk '$NF=="fdatasync"{print $4}' "$work/strace.$size")" \
    "$(awk '$NF=="fsync"{print $4}' "$work/strace.$size")"
}

read -r ops1 pw1 fd1 fs1 < <(count "$small" "$@")
read -r ops2 pw2 fd2 fs2 < <(count "$large" "$@")
per() { awk -v a="${1:-0}" -v b="${2:-0}" -v n=$((ops2 - ops1)) 'BEGIN{printf "%.2f", (b - a) / n}'; }
echo "$benchmark $side: per operation pwrite64 $(per "$pw1" "$pw2"), fdatasync $(per "$fd1" "$fd2"), fsync $(per "$fs1" "$fs2") ($ops1 and $ops2 operations)"
