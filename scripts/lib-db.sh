# Shared by db-start.sh and db-stop.sh (sourced, not run).
#
# A throwaway cluster lives in a folder DIR: DIR/password, DIR/port, the ODBC
# files and env.sh are always there. The server's own folders, data/ and run/
# (socket and server log), are in DIR too, unless the server user cannot
# reach DIR; then they are in a folder of their own whose path is kept in
# DIR/location.

PG_BIN=/usr/lib/postgresql/15/bin
REPO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

die() {
    echo "${0##*/}: $*" >&2
    exit 1
}

default_db_dir() {
    echo "${KORVEL_DB_DIR:-$REPO_ROOT/.local/db}"
}

# PostgreSQL refuses to run as root: as root the server runs as postgres.
if ((EUID == 0)); then
    SERVER_USER=postgres
else
    SERVER_USER=$(id -un)
fi

# Runs from / so that a working folder the server user cannot enter does not
# matter (all paths are absolute).
as_server() {
    if ((EUID == 0)); then
        (cd / && runuser -u "$SERVER_USER" -- "$@")
    else
        "$@"
    fi
}

# cluster_base DIR: the folder holding data/ and run/.
cluster_base() {
    if [[ -f $1/location ]]; then
        cat "$1/location"
    else
        echo "$1"
    fi
}

# server_running DATA: true when a postmaster serves that data folder.
# pg_ctl's answer is asked again before "no": on a loaded machine, with many runs starting
# at once (and under a faked clock), one status call now and then fails for a server that runs.
server_running() {
    [[ -f $1/PG_VERSION ]] || return 1
    local try
    for try in 1 2 3; do
        as_server "$PG_BIN/pg_ctl" -D "$1" status >/dev/null 2>&1 && return 0
        [[ -f $1/postmaster.pid ]] || return 1
        sleep 0.3
    done
    return 1
}
