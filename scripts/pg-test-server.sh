#!/usr/bin/env bash
# A throwaway PostgreSQL server for the test suites, on this machine's Debian cluster.
#   scripts/pg-test-server.sh start   starts the cluster, makes a test role and database with a
#                                     password made for this run, and prints the line
#                                     "QZ_TEST_PG_URL=postgresql://…" to use
#   scripts/pg-test-server.sh stop    drops them again and stops the cluster if start started it
# QZ_TEST_PG_NAME (default qztest) names the role and the database, so that two test runs on
# one machine (two checkouts, say) each keep their own.
set -euo pipefail

test_name=${QZ_TEST_PG_NAME:-qztest}
if [[ ! $test_name =~ ^[a-z][a-z0-9_]{0,30}$ ]]; then
    echo "QZ_TEST_PG_NAME must be a lower-case SQL name (letters, digits, _)" >&2
    exit 2
fi
role=$test_name
database=$test_name
state_file=${TMPDIR:-/tmp}/qz-pg-test-server-$test_name.state

as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then
        su postgres -c "$*"
    else
        sudo -u postgres sh -c "$*"
    fi
}

# pg_ctlcluster talks on stdout ("Removed stale pid file."); only the URL line may go there.
control() {
    if [ "$(id -u)" -eq 0 ]; then pg_ctlcluster "$@"; else sudo pg_ctlcluster "$@"; fi >&2
}

first_cluster() { pg_lsclusters -h | awk 'NR == 1 {print $1, $2, $3, $4}'; }

start() {
    read -r version name port status <<<"$(first_cluster)"
    if [ -z "${version:-}" ]; then
        echo "no PostgreSQL cluster on this machine (apt-get install postgresql makes one)" >&2
        exit 1
    fi
    local started=no
    if [ "$status" != online ]; then
        control "$version" "$name" start
        started=yes
    fi
    local password
    password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    as_postgres "psql -q -v ON_ERROR_STOP=1 -p $port" <<SQL >/dev/null
DROP DATABASE IF EXISTS $database;
DROP ROLE IF EXISTS $role;
CREATE ROLE $role LOGIN PASSWORD '$password';
CREATE DATABASE $database OWNER $role;
SQL
    printf '%s %s %s\n' "$version" "$name" "$started" >"$state_file"
    echo "QZ_TEST_PG_URL=postgresql://$role:$password@127.0.0.1:$port/$database"
}

stop() {
    [ -f "$state_file" ] || exit 0
    read -r version name started <"$state_file"
    local port
    port=$(pg_lsclusters -h | awk -v v="$version" -v n="$name" '$1 == v && $2 == n {print $3}')
    as_postgres "psql -q -p $port" <<SQL >/dev/null 2>&1 || true
DROP DATABASE IF EXISTS $database;
DROP ROLE IF EXISTS $role;
SQL
    [ "$started" = yes ] && control "$version" "$name" stop
    rm -f "$state_file"
}

case "${1:-}" in
start) start ;;
stop) stop ;;
*) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
