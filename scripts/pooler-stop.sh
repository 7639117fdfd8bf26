#!/usr/bin/env bash
# Stop a pgbouncer started by scripts/pooler-start.sh and remove its files.
#
#   scripts/pooler-stop.sh [--name NAME] [DIR]
#
# DIR and NAME as for pooler-start.sh. Nothing to stop is not an error.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib-db.sh"

name=pooler
dir=
while (($#)); do
    case $1 in
        --name) name=${2:?}; shift ;;
        -h | --help) sed -n '2,6s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
        -*) die "unknown option: $1" ;;
        *) dir=$1 ;;
    esac
    shift
done
[[ $name =~ ^[A-Za-z0-9_-]+$ ]] || die "--name: letters, digits, _ and - only"

dir=${dir:-$(default_db_dir)}
[[ -d $dir ]] || exit 0
dir=$(cd "$dir" && pwd)
folder=$(cluster_base "$dir")/pooler-$name

pid=$(cat "$folder/pgbouncer.pid" 2>/dev/null || true)
if [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null &&
    grep -q pgbouncer "/proc/$pid/cmdline" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "pooler-stop.sh: pgbouncer $name stopped"
fi
[[ $folder == */pooler-"$name" ]] && rm -rf "$folder"
rm -f "$dir/pooler-$name.env"
