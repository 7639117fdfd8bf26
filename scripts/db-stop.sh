#!/usr/bin/env bash
# Stop the throwaway PostgreSQL cluster started by scripts/db-start.sh.
#
#   scripts/db-stop.sh [--purge] [DIR]
#
# DIR defaults to $KORVEL_DB_DIR, else <repo>/.local/db. The files are kept
# for the next start; --purge removes DIR (and the cluster's own folder when
# it lives elsewhere). Nothing to stop is not an error.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib-db.sh"

usage() {
    sed -n '2,8s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit "${1:-0}"
}

purge=0
dir=
while (($#)); do
    case $1 in
        --purge) purge=1 ;;
        -h | --help) usage 0 ;;
        -*) echo "db-stop.sh: unknown option: $1" >&2; usage 2 >&2 ;;
        *) [[ -z $dir ]] || usage 2 >&2; dir=$1 ;;
    esac
    shift
done

dir=${dir:-$(default_db_dir)}
if [[ ! -d $dir ]]; then
    echo "db-stop.sh: $dir does not exist; nothing to stop"
    exit 0
fi
dir=$(cd "$dir" && pwd)
base=$(cluster_base "$dir")
data=$base/data

if server_running "$data"; then
    as_server "$PG_BIN/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
    echo "db-stop.sh: cluster in $data stopped"
else
    echo "db-stop.sh: no cluster running in $data"
fi

((purge)) || exit 0

# Only remove folders that hold a cluster of ours (or nothing at all).
ours() {
    [[ -f $1/password || -f $1/port || -f $1/data/PG_VERSION || -f $1/location ]] ||
        [[ -z $(ls -A "$1") ]]
}
ours "$dir" || die "$dir does not look like a korvel database folder; not removed"
if [[ $base != "$dir" && -d $base ]]; then
    ours "$base" || [[ -d $base/data ]] || die "$base does not look like a cluster folder; not removed"
    rm -rf "$base"
fi
rm -rf "$dir"
echo "db-stop.sh: removed $dir"
