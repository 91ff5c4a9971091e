#!/usr/bin/env bash
# Makes a PostgreSQL server ready for the integration tests: starts it when it
# is not running, creates the login role (with its password) and the test
# database owned by it, and installs the session variable schema. Safe to run
# any number of times. Run as root.
#
# Settings come from the environment (defaults in brackets):
#   PLEXA_PG_HOST [127.0.0.1]  PLEXA_PG_PORT [5432]  PLEXA_PG_USER [plexa]
#   PLEXA_PG_PASSWORD [plexa]  PLEXA_PG_DATABASE [plexa_test]
#   PLEXA_PG_DATA [/var/tmp/plexa-pg]  data folder of a private cluster, used
#                                      only when the packaged cluster cannot serve
set -euo pipefail

export PLEXA_PG_HOST=${PLEXA_PG_HOST:-127.0.0.1}
export PLEXA_PG_PORT=${PLEXA_PG_PORT:-5432}
export PLEXA_PG_USER=${PLEXA_PG_USER:-plexa}
export PLEXA_PG_PASSWORD=${PLEXA_PG_PASSWORD:-plexa}
export PLEXA_PG_DATABASE=${PLEXA_PG_DATABASE:-plexa_test}
PRIVATE_DATA=${PLEXA_PG_DATA:-/var/tmp/plexa-pg}
VERSION=15
BIN=/usr/lib/postgresql/$VERSION/bin
SOCKET_DIR=/var/run/postgresql
SCHEMA_SQL="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/db/postgres/sv.sql"

log() { echo "start-postgres: $*" >&2; }
as_postgres() { runuser -u postgres -- "$@"; }

if [[ $(id -u) -ne 0 ]]; then
    log "must run as root"
    exit 1
fi

mkdir -p "$SOCKET_DIR"
chown postgres:postgres "$SOCKET_DIR"
chmod 2775 "$SOCKET_DIR"

server_ready() { "$BIN/pg_isready" -q -h "$PLEXA_PG_HOST" -p "$PLEXA_PG_PORT"; }

wait_ready() {
    for _ in $(seq 1 60); do
        server_ready && return 0
        sleep 0.5
    done
    return 1
}

packaged_cluster_port() {
    pg_lsclusters -h 2>/dev/null | awk -v v="$VERSION" '$1 == v && $2 == "main" { print $3 }'
}

start_packaged_cluster() {
    command -v pg_ctlcluster >/dev/null || return 1
    [[ "$(packaged_cluster_port)" == "$PLEXA_PG_PORT" ]] || return 1
    [[ "$PLEXA_PG_HOST" == "127.0.0.1" || "$PLEXA_PG_HOST" == "localhost" ]] || return 1
    pg_ctlcluster "$VERSION" main start 2>/dev/null || true
    wait_ready
}

start_private_cluster() {
    if [[ ! -f "$PRIVATE_DATA/PG_VERSION" ]]; then
        mkdir -p "$PRIVATE_DATA"
        chown postgres:postgres "$PRIVATE_DATA"
        chmod 700 "$PRIVATE_DATA"
        as_postgres "$BIN/initdb" -D "$PRIVATE_DATA" -U postgres --auth-local=peer \
            --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
    fi
    as_postgres "$BIN/pg_ctl" -D "$PRIVATE_DATA" -l "$PRIVATE_DATA/server.log" -w -t 60 \
        -o "-c listen_addresses=$PLEXA_PG_HOST -c port=$PLEXA_PG_PORT -c unix_socket_directories=$SOCKET_DIR" \
        start >/dev/null || true
    wait_ready
}

if ! server_ready; then
    log "starting the server on $PLEXA_PG_HOST:$PLEXA_PG_PORT"
    start_packaged_cluster || start_private_cluster || {
        log "the server did not start"
        exit 1
    }
fi

# Administrative work goes over the local socket as the postgres superuser;
# names and the password reach the SQL only through psql's quoting of
# variables (:"name" for identifiers, :'name' for literals).
admin_psql() {
    as_postgres env PLEXA_PG_USER="$PLEXA_PG_USER" PLEXA_PG_PASSWORD="$PLEXA_PG_PASSWORD" \
        PLEXA_PG_DATABASE="$PLEXA_PG_DATABASE" \
        psql -X -q -v ON_ERROR_STOP=1 -h "$SOCKET_DIR" -p "$PLEXA_PG_PORT" "$@"
}

admin_psql -d postgres <<'SQL'
\getenv role PLEXA_PG_USER
\getenv pass PLEXA_PG_PASSWORD
\getenv db PLEXA_PG_DATABASE
SELECT format('CREATE ROLE %I LOGIN', :'role')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'role') \gexec
ALTER ROLE :"role" LOGIN PASSWORD :'pass';
SELECT format('CREATE DATABASE %I OWNER %I ENCODING %L LC_COLLATE %L LC_CTYPE %L TEMPLATE template0',
              :'db', :'role', 'UTF8', 'C', 'C')
 WHERE NOT EXISTS (SELECT 1 FROM pg_database WHERE datname = :'db') \gexec
SQL

{
    printf '%s\n' '\getenv role PLEXA_PG_USER' 'SET ROLE :"role";' 'SET client_min_messages TO warning;'
    cat "$SCHEMA_SQL"
} | admin_psql -d "$PLEXA_PG_DATABASE"

log "ready: $PLEXA_PG_USER@$PLEXA_PG_HOST:$PLEXA_PG_PORT/$PLEXA_PG_DATABASE"
