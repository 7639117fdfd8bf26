#!/usr/bin/env bash
# Start a throwaway PostgreSQL 15 cluster for korvel and write its ODBC setup.
#
#   scripts/db-start.sh [--demo] [--durable] [DIR]
#
# DIR defaults to $KORVEL_DB_DIR, else <repo>/.local/db. A cluster already
# running in DIR is reused. Creates and provisions database korvel (--demo:
# with the demo data) and the test templates korvel_empty (schema only) and
# korvel_seeded (schema and demo data), then writes DIR/odbcinst.ini,
# DIR/odbc.ini (data source "korvel") and DIR/env.sh.
# Not for real data: fsync is off (--durable: the server's own durability
# settings, as a production server has them, for benchmarks) and the passwords
# sit in DIR/password (superuser postgres) and DIR/app-password (korvel_app,
# the shared account the program signs in through).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib-db.sh"

usage() {
    sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit "${1:-0}"
}

demo=0
durable=0
dir=
while (($#)); do
    case $1 in
        --demo) demo=1 ;;
        --durable) durable=1 ;;
        -h | --help) usage 0 ;;
        -*) echo "db-start.sh: unknown option: $1" >&2; usage 2 >&2 ;;
        *) [[ -z $dir ]] || usage 2 >&2; dir=$1 ;;
    esac
    shift
done

[[ -x $PG_BIN/initdb ]] || die "PostgreSQL 15 is not installed (run scripts/deps.sh)"
command -v psql >/dev/null || die "psql is not installed (run scripts/deps.sh)"

dir=${dir:-$(default_db_dir)}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# --- where the server's folders go ------------------------------------------

# The server user must reach data/ and run/, and the socket path must fit in
# the 107 bytes a unix socket name may have.
usable_base() {
    local base=$1
    ((${#base} + 24 <= 107)) || return 1
    ((EUID != 0)) || runuser -u "$SERVER_USER" -- test -x "$base"
}

base=$(cluster_base "$dir")
if [[ ! -d $base ]] || { [[ ! -f $base/data/PG_VERSION ]] && ! usable_base "$base"; }; then
    if usable_base "$dir"; then
        base=$dir
        rm -f "$dir/location"
    else
        base=$(mktemp -d /tmp/korvel-pg.XXXXXX)
        chmod 0755 "$base"
        echo "$base" >"$dir/location"
        echo "db-start.sh: $SERVER_USER cannot use $dir; cluster files in $base (see $dir/location)"
    fi
fi
data=$base/data
run=$base/run

# --- initdb -------------------------------------------------------------------

init_cluster() {
    echo "db-start.sh: creating cluster in $data"
    rm -rf "$data" "$run"
    mkdir -p "$data" "$run"
    chmod 0700 "$data" "$run"
    ((EUID != 0)) || chown "$SERVER_USER:" "$data" "$run"

    local password pwfile
    password=$(head -c 32 /dev/urandom | base64 | tr -d '/+=\n' | cut -c1-24)
    (umask 077 && printf '%s\n' "$password" >"$dir/password")

    pwfile=$run/initdb.pw
    (umask 077 && printf '%s\n' "$password" >"$pwfile")
    ((EUID != 0)) || chown "$SERVER_USER:" "$pwfile"

    local locale=(--no-locale)
    locale -a 2>/dev/null | grep -ix 'c\.utf-\?8' >/dev/null && locale=(--locale=C.UTF-8)

    if ! as_server "$PG_BIN/initdb" -D "$data" -U postgres --pwfile="$pwfile" \
        -E UTF8 "${locale[@]}" --auth-local=scram-sha-256 --auth-host=scram-sha-256 \
        --no-sync >"$run/initdb.log" 2>&1; then
        rm -f "$pwfile"
        cat "$run/initdb.log" >&2
        die "initdb failed"
    fi
    rm -f "$pwfile"
    echo "include_if_exists = 'korvel.conf'" >>"$data/postgresql.conf"
}

if [[ ! -f $data/PG_VERSION ]]; then
    init_cluster
elif [[ ! -s $dir/password ]]; then
    die "$dir/password is missing; remove the cluster with scripts/db-stop.sh --purge $dir"
fi
password=$(<"$dir/password")

# --- start ------------------------------------------------------------------

port_busy() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

pick_port() {
    local p
    p=$(cat "$dir/port" 2>/dev/null || true)
    if [[ $p =~ ^[0-9]+$ ]] && ! port_busy "$p"; then
        echo "$p"
        return
    fi
    for ((p = 54329; p < 54529; p++)); do
        port_busy "$p" || { echo "$p"; return; }
    done
    die "no free port in 54329-54528"
}

if server_running "$data"; then
    port=$(sed -n 4p "$data/postmaster.pid")
    running_durable=1
    as_server grep -qx 'fsync = off' "$data/korvel.conf" 2>/dev/null && running_durable=0
    ((running_durable == durable)) ||
        die "the cluster in $dir runs with other durability settings; stop it first (scripts/db-stop.sh $dir)"
    echo "db-start.sh: reusing the cluster running on port $port"
else
    port=$(pick_port)
    sq_run=${run//\'/\'\'}
    speed="fsync = off
synchronous_commit = off
full_page_writes = off"
    ((durable)) && speed="# durable: fsync, synchronous_commit and full_page_writes as the server has them"
    as_server tee "$data/korvel.conf" >/dev/null <<EOF
# Written by korvel scripts/db-start.sh: a throwaway cluster.
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$sq_run'
unix_socket_permissions = 0700
$speed
datestyle = 'iso, dmy'
jit = off
log_min_messages = warning
EOF
    if ! as_server "$PG_BIN/pg_ctl" -D "$data" -l "$run/server.log" -w -t 60 start >/dev/null; then
        tail -n 20 "$run/server.log" >&2 || true
        die "the server did not start"
    fi
    echo "db-start.sh: cluster started on 127.0.0.1:$port"
fi
echo "$port" >"$dir/port"

# --- databases ----------------------------------------------------------------

export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$password
unset PGDATABASE PGSERVICE PGOPTIONS

ensure_db() {
    local exists
    exists=$(psql -X -At -d postgres \
        -c "SELECT 1 FROM pg_database WHERE datname = '$1'" </dev/null)
    [[ $exists == 1 ]] || psql -X -q -d postgres -c "CREATE DATABASE \"$1\"" </dev/null
}

provision() {
    "$REPO_ROOT/db/provision.sh" -h 127.0.0.1 -p "$port" -U postgres "$@" </dev/null
}

seed_main=()
((demo)) && seed_main=(--seed)
ensure_db korvel
provision -d korvel "${seed_main[@]}"
for t in korvel_empty korvel_seeded; do
    ensure_db "$t"
done
provision -d korvel_empty
provision -d korvel_seeded --seed
psql -X -q -d postgres -c "ALTER DATABASE korvel_empty IS_TEMPLATE true" \
    -c "ALTER DATABASE korvel_seeded IS_TEMPLATE true" </dev/null

# The shared account korvel_app signs desks in (connection/auth shared); its
# password, like the superuser's, is made up here and kept in DIR.
if [[ ! -s $dir/app-password ]]; then
    (umask 077 && head -c 32 /dev/urandom | base64 | tr -d '/+=\n' | cut -c1-24 >"$dir/app-password")
fi
app_password=$(<"$dir/app-password")
psql -X -q -v ON_ERROR_STOP=1 -d postgres >/dev/null <<EOF
SET log_statement = 'none';
ALTER ROLE korvel_app PASSWORD '$app_password';
EOF

# --- ODBC files and environment -------------------------------------------------

driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so
if [[ ! -f $driver ]]; then
    driver=$(find /usr/lib -name psqlodbcw.so -print -quit 2>/dev/null || true)
    [[ -n $driver ]] || die "psqlodbcw.so not found (install odbc-postgresql)"
fi

cat >"$dir/odbcinst.ini" <<EOF
[KorvelPostgreSQL]
Description = PostgreSQL Unicode (psqlODBC)
Driver = $driver
FileUsage = 1
EOF

# Protocol 7.4-1: on an error the driver rolls back the transaction, without a
# SAVEPOINT round trip before every statement.
cat >"$dir/odbc.ini" <<EOF
[korvel]
Description = korvel throwaway database
Driver = KorvelPostgreSQL
Servername = 127.0.0.1
Port = $port
Database = korvel
Protocol = 7.4-1
BoolsAsChar = 0
UseServerSidePrepare = 1
UseDeclareFetch = 0
EOF

(
    umask 077
    {
        echo "# korvel throwaway database in $dir (written by scripts/db-start.sh)"
        printf 'export ODBCSYSINI=%q\n' "$dir"
        printf 'export ODBCINI=%q\n' "$dir/odbc.ini"
        echo "export KORVEL_DSN=korvel"
        echo "export KORVEL_USER=postgres"
        printf 'export KORVEL_PASSWORD=%q\n' "$password"
        echo "export KORVEL_APP_USER=korvel_app"
        printf 'export KORVEL_APP_PASSWORD=%q\n' "$app_password"
        echo "export KORVEL_PGHOST=127.0.0.1"
        echo "export KORVEL_PGPORT=$port"
        printf 'export KORVEL_DB_DIR=%q\n' "$dir"
    } >"$dir/env.sh"
)

cat <<EOF
db-start.sh: database korvel ready on 127.0.0.1:$port (templates korvel_empty, korvel_seeded)
  source $dir/env.sh
  isql -v "\$KORVEL_DSN" "\$KORVEL_USER" "\$KORVEL_PASSWORD"
  PGPASSWORD="\$KORVEL_PASSWORD" psql -h 127.0.0.1 -p $port -U postgres korvel
  scripts/db-stop.sh $dir
EOF
