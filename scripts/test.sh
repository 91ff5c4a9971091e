#!/usr/bin/env bash
# Installs what is missing, starts the servers the tests use on loopback
# (Firebird, PostgreSQL), builds, and runs every test; then builds the Debian
# packages, lints, installs, upgrades and purges them (scripts/test-deb.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
eval "$(bash "$root/scripts/start-firebird.sh")"
export PLEXA_PG_HOST=${PLEXA_PG_HOST:-127.0.0.1} PLEXA_PG_PORT=${PLEXA_PG_PORT:-5432}
export PLEXA_PG_USER=${PLEXA_PG_USER:-plexa} PLEXA_PG_PASSWORD=${PLEXA_PG_PASSWORD:-plexa}
export PLEXA_PG_DATABASE=${PLEXA_PG_DATABASE:-plexa_test}
bash "$root/scripts/start-postgres.sh" >/dev/null
source "$root/scripts/firebird-lock.bash"
bash "$root/scripts/build.sh"
build="${PLEXA_BUILD_DIR:-$root/build}"
# The schema databases the tests copy are built once per run.
rm -rf "$build/test-databases"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
# The unit, integration and host tests again under AddressSanitizer and UBSan.
bash "$root/scripts/test-sanitized.sh"
# The whole tree with clang, its unit tests, and clang-tidy's checks.
bash "$root/scripts/test-clang.sh"
bash "$root/scripts/test-deb.sh"
