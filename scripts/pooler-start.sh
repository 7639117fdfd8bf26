#!/usr/bin/env bash
# Start a pgbouncer in front of the throwaway cluster of scripts/db-start.sh.
#
#   scripts/pooler-start.sh [--name NAME] [--mode session|transaction|statement]
#                           [--auth query|file] [DIR]
#   scripts/pooler-start.sh --prepare [DIR]
#
# DIR is the cluster's folder (default $KORVEL_DB_DIR, else <repo>/.local/db);
# its cluster must be running. NAME (default "pooler") tells several poolers of
# one cluster apart; --mode is pgbouncer's pool_mode (default session).
# Every database of the cluster is reachable through it under its own name.
#
# Sign-in: desks authenticate to the pooler with SCRAM, and the pooler signs
# in to the server with the same SCRAM keys, so a role's password is checked
# against the server's own secret in both korvel sign-in modes.
#   --auth query  (default) the pooler looks secrets up through the role
#                 korvel_pooler (password in DIR/pooler-password) and a
#                 function korvel_pooler.lookup in each database (--prepare
#                 installs it in all; a start, in the templates, korvel and
#                 postgres where missing); superusers cannot sign in through it.
#   --auth file   the secrets of the cluster's login roles, read now, in a
#                 userlist file; run the script again to read them anew.
# Files (config, userlist, log, pid) are in the cluster's folder under
# pooler-NAME/; DIR/pooler-NAME.env sets KORVEL_POOLER_PORT and
# KORVEL_POOLER_MODE. Stop with scripts/pooler-stop.sh. KORVEL_POOLER_MAX_CLIENTS
# and KORVEL_POOLER_POOL_SIZE (default 200 and 20) size it for a load benchmark.
# --prepare only installs the lookup role and function, and starts nothing: a
# test run does it before its tests copy the template databases, which a
# connection to them (the installation's) would hold up.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib-db.sh"

usage() {
    sed -n '2,29s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit "${1:-0}"
}

name=pooler
mode=session
auth=query
prepare=0
dir=
while (($#)); do
    case $1 in
        --name) name=${2:?}; shift ;;
        --mode) mode=${2:?}; shift ;;
        --auth) auth=${2:?}; shift ;;
        --prepare) prepare=1 ;;
        -h | --help) usage 0 ;;
        -*) echo "pooler-start.sh: unknown option: $1" >&2; usage 2 >&2 ;;
        *) [[ -z $dir ]] || usage 2 >&2; dir=$1 ;;
    esac
    shift
done
[[ $name =~ ^[A-Za-z0-9_-]+$ ]] || die "--name: letters, digits, _ and - only"
[[ $mode =~ ^(session|transaction|statement)$ ]] || die "--mode: session, transaction or statement"
[[ $auth =~ ^(query|file)$ ]] || die "--auth: query or file"

bouncer=$(command -v pgbouncer || echo /usr/sbin/pgbouncer)
[[ -x $bouncer ]] || die "pgbouncer is not installed (run scripts/deps.sh)"

dir=${dir:-$(default_db_dir)}
[[ -d $dir ]] || die "$dir does not exist; start the cluster with scripts/db-start.sh"
dir=$(cd "$dir" && pwd)
base=$(cluster_base "$dir")
server_running "$base/data" || die "no cluster runs in $base/data (scripts/db-start.sh $dir)"
port=$(<"$dir/port")
folder=$base/pooler-$name

export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres PGPASSWORD=$(<"$dir/password")
unset PGDATABASE PGSERVICE PGOPTIONS
sql() {
    psql -X -q -At -v ON_ERROR_STOP=1 "$@"
}

# Poolers started at the same moment (tests run in parallel) take turns, for the lookup
# role and for a free port.
exec 9>"$base/pooler.lock"
flock 9

# --- who may sign in ----------------------------------------------------------

install_lookup() {
    if [[ ! -s $dir/pooler-password ]]; then
        (umask 077 && head -c 32 /dev/urandom | base64 | tr -d '/+=\n' | cut -c1-24 >"$dir/pooler-password")
    fi
    lookup_password=$(<"$dir/pooler-password")
    sql -d postgres >/dev/null <<EOF
SET log_statement = 'none';
DO \$\$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'korvel_pooler') THEN
        CREATE ROLE korvel_pooler LOGIN;
    END IF;
END
\$\$;
ALTER ROLE korvel_pooler LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS
    PASSWORD '$lookup_password';
EOF
    # The lookup reads pg_authid, which only a superuser may: a function of
    # the superuser's that the lookup role alone may call, in every database.
    # --prepare: every database. A pooler's own start only the cluster's fixed ones (korvel,
    # the templates, postgres) where the lookup is missing: a test's own database may be
    # one whose every object the test compares before and after.
    local which="datallowconn AND datname <> 'template1'"
    ((prepare)) || which+=" AND (datistemplate OR datname IN ('korvel', 'postgres'))"
    mapfile -t databases < <(sql -d postgres -c \
        "SELECT datname FROM pg_database WHERE $which ORDER BY 1")
    # A database may come and go meanwhile (tests make and drop their own): one that
    # cannot be reached is left out, unless the lookup is all that was asked for.
    for db in "${databases[@]}"; do
        install_lookup_in "$db" 2>/dev/null || ((!prepare)) || die "cannot install the lookup in $db"
    done
}

install_lookup_in() {
    local db=$1 present
    sql -d postgres -c "GRANT CONNECT ON DATABASE \"$db\" TO korvel_pooler" || return 1
    present=$(sql -d "$db" -c "SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                               WHERE n.nspname = 'korvel_pooler' AND p.proname = 'lookup'") || return 1
    [[ $present == 1 ]] && return 0
    sql -d "$db" <<'EOF'
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS korvel_pooler AUTHORIZATION postgres;
REVOKE ALL ON SCHEMA korvel_pooler FROM PUBLIC;
GRANT USAGE ON SCHEMA korvel_pooler TO korvel_pooler;
CREATE OR REPLACE FUNCTION korvel_pooler.lookup(p_user text, OUT usename name, OUT passwd text)
RETURNS record LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT a.rolname, a.rolpassword FROM pg_catalog.pg_authid a
    WHERE a.rolname = p_user AND a.rolcanlogin AND NOT a.rolsuper
      AND (a.rolvaliduntil IS NULL OR a.rolvaliduntil > now())
$$;
REVOKE ALL ON FUNCTION korvel_pooler.lookup(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION korvel_pooler.lookup(text) TO korvel_pooler;
EOF
}

if ((prepare)); then
    install_lookup
    echo "pooler-start.sh: lookup role and function ready"
    exit 0
fi

# A pooler of this name that still runs is stopped first: its settings may differ.
if [[ -f $folder/pgbouncer.pid ]]; then
    bash "$REPO_ROOT/scripts/pooler-stop.sh" --name "$name" "$dir" >/dev/null
fi
rm -rf "$folder"
mkdir -p "$folder"
chmod 0700 "$folder"

userlist=$folder/userlist.txt
if [[ $auth == query ]]; then
    install_lookup
    lookup_password=$(<"$dir/pooler-password")
    printf '"korvel_pooler" "%s"\n' "$lookup_password" >"$userlist"
    auth_lines="auth_user = korvel_pooler
auth_query = SELECT usename, passwd FROM korvel_pooler.lookup(\$1)"
else
    sql -d postgres -c "SELECT format('\"%s\" \"%s\"', replace(rolname, '\"', '\"\"'), rolpassword)
                        FROM pg_authid WHERE rolcanlogin AND NOT rolsuper
                          AND rolpassword LIKE 'SCRAM-SHA-256\$%' ORDER BY rolname" >"$userlist"
    auth_lines=
fi
chmod 0600 "$userlist"

# --- port and configuration ---------------------------------------------------------

port_busy() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}
write_config() {
    cat >"$folder/pgbouncer.ini" <<EOF
; Written by korvel scripts/pooler-start.sh: a pooler for a throwaway cluster.
[databases]
* = host=127.0.0.1 port=$port

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $1
unix_socket_dir =
pool_mode = $mode
server_reset_query = DISCARD ALL
auth_type = scram-sha-256
auth_file = $userlist
$auth_lines
max_client_conn = ${KORVEL_POOLER_MAX_CLIENTS:-200}
default_pool_size = ${KORVEL_POOLER_POOL_SIZE:-20}
ignore_startup_parameters = extra_float_digits
logfile = $folder/pgbouncer.log
pidfile = $folder/pgbouncer.pid
admin_users =
EOF
    ((EUID != 0)) || chown -R "$SERVER_USER:" "$folder"
}

# started PORT: true once our pgbouncer listens there, false when it gave up (another
# program took the port between the look and the bind: clusters of other folders pick
# from the same range).
started() {
    local pid
    for _ in $(seq 100); do
        pid=$(cat "$folder/pgbouncer.pid" 2>/dev/null || true)
        if [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then
            port_busy "$1" && return 0
        elif grep -q 'nowhere to listen\|FATAL' "$folder/pgbouncer.log" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
    return 1
}

listen=
p=$((56432 + RANDOM % 100))
for ((tries = 0; tries < 20 && p < 56632; tries++, p++)); do
    port_busy "$p" && continue
    rm -f "$folder/pgbouncer.log" "$folder/pgbouncer.pid"
    write_config "$p"
    as_server "$bouncer" -d -q "$folder/pgbouncer.ini" || continue
    if started "$p"; then
        listen=$p
        break
    fi
done
if [[ -z $listen ]]; then
    tail -n 20 "$folder/pgbouncer.log" >&2 || true
    die "pgbouncer did not start on any port tried in 56432-56631"
fi

flock -u 9
printf 'export KORVEL_POOLER_PORT=%s\nexport KORVEL_POOLER_MODE=%s\n' "$listen" "$mode" >"$dir/pooler-$name.env"
echo "pooler-start.sh: pgbouncer ($mode pooling, auth $auth) on 127.0.0.1:$listen in front of port $port"
