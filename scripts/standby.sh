#!/usr/bin/env bash
# A streaming hot standby of a throwaway cluster, for trying korvel with a
# replica and a failover on one machine.
#
#   scripts/standby.sh start PRIMARY_DIR STANDBY_DIR
#   scripts/standby.sh promote STANDBY_DIR
#   scripts/standby.sh crash DIR
#
# start: PRIMARY_DIR is a cluster running from scripts/db-start.sh; the
# standby is a pg_basebackup -R of it on a port of its own, in STANDBY_DIR
# (DIR/port, DIR/password as db-start.sh writes them; scripts/db-stop.sh
# stops and removes it). promote: the standby becomes a primary (waits until
# it takes writes). crash: the cluster in DIR stops at once, as a server
# whose machine failed (no shutdown checkpoint, every session cut).
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib-db.sh"

usage() {
    sed -n '2,14s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit "${1:-0}"
}

port_busy() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# From a point drawn at random, so that standbys started at once seldom pick the same.
free_port() {
    local i p start=$((RANDOM % 200))
    for ((i = 0; i < 200; i++)); do
        p=$((54529 + (start + i) % 200))
        port_busy "$p" || { echo "$p"; return; }
    done
    die "no free port in 54529-54728"
}

start() {
    local primary=$1 dir=$2
    [[ -s $primary/password && -s $primary/port ]] || die "$primary holds no cluster of db-start.sh"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    local base=$dir
    # The server user must reach the folders, and a socket path has 107 bytes at most.
    if [[ -s $dir/location ]]; then
        base=$(<"$dir/location")
    elif ((EUID == 0 || ${#dir} + 24 > 107)); then
        base=$(mktemp -d /tmp/korvel-pg.XXXXXX)
        chmod 0755 "$base"
        echo "$base" >"$dir/location"
    fi
    local data=$base/data run=$base/run port
    rm -rf "$data" "$run"
    mkdir -p "$data" "$run"
    chmod 0700 "$data" "$run"
    ((EUID != 0)) || chown "$SERVER_USER:" "$data" "$run"
    cp "$primary/password" "$dir/password"

    # -R writes primary_conninfo (with the password: a throwaway cluster) and standby.signal.
    if ! as_server env PGPASSWORD="$(<"$primary/password")" "$PG_BIN/pg_basebackup" \
        -h 127.0.0.1 -p "$(<"$primary/port")" -U postgres -D "$data" -R -X stream \
        -c fast --no-sync >"$run/basebackup.log" 2>&1; then
        cat "$run/basebackup.log" >&2
        die "pg_basebackup failed"
    fi
    # The primary's own settings came with the copy; this one listens elsewhere.
    local sq_run=${run//\'/\'\'}
    as_server sed -i -e "s|^unix_socket_directories = .*|unix_socket_directories = '$sq_run'|" \
        "$data/korvel.conf"
    as_server tee -a "$data/korvel.conf" >/dev/null <<EOF
# standby: answers reads while it replays; reports its replay to the primary often
hot_standby = on
wal_receiver_status_interval = 1s
EOF
    # A port another program takes between the look and the bind: the next one.
    local attempt started=0
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        as_server sed -i "s/^port = .*/port = $port/" "$data/korvel.conf"
        if as_server "$PG_BIN/pg_ctl" -D "$data" -l "$run/server.log" -w -t 60 start >/dev/null; then
            started=1
            break
        fi
        grep -q "Address already in use" "$run/server.log" || break
    done
    if ((!started)); then
        tail -n 20 "$run/server.log" >&2 || true
        die "the standby did not start"
    fi
    echo "$port" >"$dir/port"
    echo "standby.sh: hot standby of 127.0.0.1:$(<"$primary/port") on 127.0.0.1:$port"
}

data_of() {
    [[ -d $1 ]] || die "$1 does not exist"
    echo "$(cluster_base "$(cd "$1" && pwd)")/data"
}

promote() {
    local data
    data=$(data_of "$1")
    as_server "$PG_BIN/pg_ctl" -D "$data" -w -t 60 promote >/dev/null
    echo "standby.sh: $1 promoted"
}

crash() {
    local data
    data=$(data_of "$1")
    as_server "$PG_BIN/pg_ctl" -D "$data" -m immediate -w -t 60 stop >/dev/null
    echo "standby.sh: $1 stopped at once"
}

case ${1:-} in
    start) (($# == 3)) || usage 2 >&2; start "$2" "$3" ;;
    promote) (($# == 2)) || usage 2 >&2; promote "$2" ;;
    crash) (($# == 2)) || usage 2 >&2; crash "$2" ;;
    -h | --help) usage 0 ;;
    *) usage 2 >&2 ;;
esac
