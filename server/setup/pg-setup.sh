#!/usr/bin/env bash
# Sets up a PostgreSQL database for the application server, run once by a PostgreSQL
# superuser's operating-system account (or root, which switches to postgres):
#
#   server/setup/pg-setup.sh --database qz --url-file /etc/qzserverd/db-url \
#       [--server-role qz_server] [--audit-owner qz_audit_owner] [--host 127.0.0.1] [--port 5432] \
#       [--admin-program PATH] [--admin LOGIN NAME --admin-password-file FILE]
#   server/setup/pg-setup.sh --upgrade --database qz --url-file /etc/qzserverd/db-url \
#       [--server-role qz_server] [--audit-owner qz_audit_owner] [--port 5432] [--admin-program PATH]
#
# What it makes:
#   - the server's login role (its password made here, at random) and its database, which only
#     it may connect to; Operators never learn this role: the URL with its password goes
#     only into --url-file, created readable by its owner only (0600), for the server's settings;
#   - the schema, created by the server role through the administration program
#     (qzhost --db URL admin …, or qzserverd's admin with the same commands);
#   - a separate owner role that cannot log in, owning the database (and so its public schema)
#     and the audit table: the server role creates and owns its other tables, and may read the
#     audit table and append to it, but not change, remove or truncate its rows, nor disable its
#     triggers, drop it or its schema (the triggers refuse UPDATE, DELETE and TRUNCATE for
#     everyone);
#   - with --admin, the first administrator (password from the file, never the command line).
# With --upgrade, a database made by an earlier version is brought up to date: the schema steps
# run as the server role, lent for that run only the one right they need on the audit table.
set -euo pipefail

database=
url_file=
server_role=qz_server
audit_owner=qz_audit_owner
host=127.0.0.1
port=5432
admin_program=
admin_login=
admin_name=
admin_password_file=
upgrade=no

usage() { sed -n '2,11p' "$0" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
    --database) database=$2; shift 2 ;;
    --url-file) url_file=$2; shift 2 ;;
    --server-role) server_role=$2; shift 2 ;;
    --audit-owner) audit_owner=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --admin-program) admin_program=$2; shift 2 ;;
    --admin) admin_login=$2; admin_name=$3; shift 3 ;;
    --admin-password-file) admin_password_file=$2; shift 2 ;;
    --upgrade) upgrade=yes; shift ;;
    *) usage ;;
    esac
done
[ -n "$database" ] && [ -n "$url_file" ] || usage
for name in "$database" "$server_role" "$audit_owner"; do
    # Names go into SQL text: only plain identifiers.
    [[ "$name" =~ ^[a-z_][a-z0-9_]{0,62}$ ]] || { echo "not a plain name: $name" >&2; exit 2; }
done
if [ -z "$admin_program" ]; then
    admin_program=$(dirname "$0")/../../build/bin/qzhost
fi
if [ -n "$admin_login" ] && [ -z "$admin_password_file" ]; then
    echo "--admin needs --admin-password-file" >&2
    exit 2
fi

# The superuser works through the local socket; the server role through TCP with its password.
as_superuser() {
    if [ "$(id -u)" -eq 0 ]; then
        su postgres -c "psql -X -q -v ON_ERROR_STOP=1 -p '$port' $*"
    else
        psql -X -q -v ON_ERROR_STOP=1 -p "$port" "$@"
    fi
}

# The audit table and its chain belong to the owner; the server role may read and append.
hand_audit_tables_to_owner() {
    as_superuser -d "$database" <<SQL
GRANT USAGE ON SCHEMA public TO $audit_owner;
ALTER TABLE qz_audit OWNER TO $audit_owner;
ALTER TABLE qz_audit_link OWNER TO $audit_owner;
ALTER FUNCTION qz_audit_append_only() OWNER TO $audit_owner;
REVOKE ALL ON qz_audit, qz_audit_link FROM $server_role;
GRANT SELECT, INSERT ON qz_audit, qz_audit_link TO $server_role;
SQL
}

# The audit table's row counter (its identity sequence) is the owner's; a step that moves it on
# needs UPDATE on it.
counter_right() {
    as_superuser -d "$database" <<SQL
SELECT format('$1 UPDATE ON SEQUENCE %s $2 %I', pg_get_serial_sequence('qz_audit', 'l_id'),
              '$server_role') \gexec
SQL
}

if [ "$upgrade" = yes ]; then
    url=$(head -n 1 "$url_file")
    counter_right GRANT TO
    trap 'counter_right REVOKE FROM' EXIT
    # Opening the store takes the missing steps; the check's answer is given after the handover,
    # which must happen whatever the chain holds.
    status=0
    "$admin_program" --db "$url" admin verify-audit || status=$?
    hand_audit_tables_to_owner
    counter_right REVOKE FROM
    trap - EXIT
    [ "$status" -eq 0 ] || { echo "database $database brought up to date, but its audit check failed" >&2; exit "$status"; }
    echo "database $database brought up to date"
    exit 0
fi

password=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
url="postgresql://$server_role:$password@$host:$port/$database"

as_superuser -d postgres <<SQL
CREATE ROLE $server_role LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '$password';
CREATE ROLE $audit_owner NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE;
CREATE DATABASE $database OWNER $audit_owner;
REVOKE ALL ON DATABASE $database FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE $database TO $server_role;
SQL
as_superuser -d "$database" <<SQL
REVOKE ALL ON SCHEMA public FROM PUBLIC;
GRANT USAGE, CREATE ON SCHEMA public TO $server_role;
SQL

# The settings file first, so that the password is never anywhere else.
(umask 077 && printf '%s\n' "$url" >"$url_file")

# The server role creates its schema (opening the store takes every schema step).
"$admin_program" --db "$url" admin verify-audit >/dev/null

hand_audit_tables_to_owner

if [ -n "$admin_login" ]; then
    "$admin_program" --db "$url" admin create-admin "$admin_login" "$admin_name" \
        --password-file "$admin_password_file"
fi
echo "database $database ready; the server's URL is in $url_file (mode 0600)"
