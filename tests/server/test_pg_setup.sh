#!/usr/bin/env bash
# The PostgreSQL set-up of the application server, run for real on the test cluster with roles
# and a database of this test's own: afterwards the server's role works through the services,
# cannot change, remove or truncate audit rows, nor disable the audit triggers, drop or take
# over the audit table, and the chain check still holds. Needs root (to act as the postgres
# superuser) and QZ_TEST_PG_URL (for the cluster's port); skipped otherwise (exit 77).
set -euo pipefail
source_dir=$1
bin_dir=$2
if [ "$(id -u)" -ne 0 ] || [ -z "${QZ_TEST_PG_URL:-}" ]; then
    echo "skipped: needs root and QZ_TEST_PG_URL"
    exit 77
fi
port=$(sed -E 's|.*:([0-9]+)/.*|\1|' <<<"$QZ_TEST_PG_URL")
suffix=$$
database=qzsetup_db_$suffix
server_role=qzsetup_server_$suffix
audit_owner=qzsetup_audit_$suffix
work=$(mktemp -d)
cleanup() {
    su postgres -c "psql -X -q -p $port -d postgres" >/dev/null 2>&1 <<SQL || true
DROP DATABASE IF EXISTS $database;
DROP ROLE IF EXISTS $server_role;
DROP ROLE IF EXISTS $audit_owner;
SQL
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

printf 'admin-password-1\n' >"$work/admin-pw"
"$source_dir/server/setup/pg-setup.sh" --database "$database" --url-file "$work/url" \
    --server-role "$server_role" --audit-owner "$audit_owner" --port "$port" \
    --admin-program "$bin_dir/qzhost" --admin root 管理员 --admin-password-file "$work/admin-pw"
[ "$(stat -c %a "$work/url")" = 600 ] || { echo "the URL file is not 0600"; exit 1; }
url=$(cat "$work/url")
qzhost() { "$bin_dir/qzhost" --db "$url" "$@"; }

# The server role works: an audited change through the administration.
qzhost admin add-account-set 1 账套一 --kind fund --review on
qzhost admin verify-audit | grep -q '共 2 行' || { echo "the chain does not hold"; exit 1; }

expect_refused() {
    local sql=$1
    if psql -X -q -v ON_ERROR_STOP=1 "$url" -c "$sql" >/dev/null 2>"$work/err"; then
        echo "the server role may: $sql"
        exit 1
    fi
    grep -Eq 'permission denied|must be owner|审计记录只能追加' "$work/err" || {
        echo "refused for another reason: $sql: $(cat "$work/err")"
        exit 1
    }
}
expect_refused "UPDATE qz_audit SET vc_after = 'null' WHERE l_id = 1"
expect_refused "DELETE FROM qz_audit"
expect_refused "TRUNCATE qz_audit"
expect_refused "ALTER TABLE qz_audit DISABLE TRIGGER USER"
expect_refused "DROP TABLE qz_audit"
expect_refused "ALTER TABLE qz_audit OWNER TO $server_role"
expect_refused "DROP FUNCTION qz_audit_append_only() CASCADE"
expect_refused "DROP SCHEMA public CASCADE"
qzhost admin verify-audit | grep -q '共 2 行' || { echo "the chain changed"; exit 1; }
echo "the server role appends to the audit table and cannot change it"
