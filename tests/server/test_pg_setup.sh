#!/usr/bin/env bash
# The PostgreSQL set-up of the application server, run for real on the test cluster with roles
# and a database of this test's own: afterwards the server's role works through the services,
# cannot change, remove or truncate audit rows or their links, nor disable the audit triggers,
# drop or take over the audit tables, and the chain check still holds. Then the database is put
# back into the shape the previous version left (hashes in the audit rows, no link table, rows
# numbered by the writer) and --upgrade brings it up to date: the chain holds, new rows follow,
# and the right lent for the run is taken back. Needs root (to act as the postgres superuser)
# and QZ_TEST_PG_URL (for the cluster's port); skipped otherwise (exit 77).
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
expect_audit_tables_kept() {
    for table in qz_audit qz_audit_link; do
        expect_refused "UPDATE $table SET vc_hash = 'x'"
        expect_refused "DELETE FROM $table"
        expect_refused "TRUNCATE $table"
        expect_refused "ALTER TABLE $table DISABLE TRIGGER USER"
        expect_refused "DROP TABLE $table"
        expect_refused "ALTER TABLE $table OWNER TO $server_role"
    done
    expect_refused "DROP FUNCTION qz_audit_append_only() CASCADE"
    expect_refused "DROP SCHEMA public CASCADE"
}
expect_audit_tables_kept
qzhost admin verify-audit | grep -q '共 2 行' || { echo "the chain changed"; exit 1; }
echo "the server role appends to the audit table and its chain and cannot change them"

as_superuser() { su postgres -c "psql -X -q -v ON_ERROR_STOP=1 -p $port -d $database $*"; }
# The previous version's shape: each row carries its hash, rows were numbered by the writer (the
# table's own counter stayed behind), schema step 2.
as_superuser >/dev/null <<SQL
ALTER TABLE qz_audit DISABLE TRIGGER USER;
UPDATE qz_audit a SET vc_hash = k.vc_hash FROM qz_audit_link k WHERE k.l_audit = a.l_id;
ALTER TABLE qz_audit ENABLE TRIGGER USER;
DROP TABLE qz_audit_link, qz_audit_queue;
UPDATE qz_meta SET vc_value = '2' WHERE vc_key = 'schema_version';
SELECT setval(pg_get_serial_sequence('qz_audit', 'l_id'), 1, false);
SQL
"$source_dir/server/setup/pg-setup.sh" --upgrade --database "$database" --url-file "$work/url" \
    --server-role "$server_role" --audit-owner "$audit_owner" --port "$port" \
    --admin-program "$bin_dir/qzhost"
qzhost admin verify-audit | grep -q '共 2 行' || { echo "the chain did not survive"; exit 1; }
qzhost admin add-account-set 2 账套二 --kind managed --review off
qzhost admin verify-audit | grep -q '共 3 行' || { echo "a new row did not join the chain"; exit 1; }
expect_audit_tables_kept
lent=$(as_superuser -tA <<SQL
SELECT has_sequence_privilege('$server_role', pg_get_serial_sequence('qz_audit', 'l_id'), 'UPDATE');
SQL
)
[ "$lent" = f ] || { echo "the right lent for the upgrade was kept"; exit 1; }
echo "the upgrade moved the chain into its table and took the lent right back"
