#!/usr/bin/env bash
# Provision the korvel schema in a PostgreSQL database (idempotent).
#
#   db/provision.sh [-h HOST] [-p PORT] [-U USER] [-d DATABASE] [--seed] [--timing]
#   db/provision.sh ... --check
#   db/provision.sh ... --release [--release-version VERSION]
#
# Defaults come from KORVEL_PGHOST, KORVEL_PGPORT, KORVEL_USER, then libpq's
# own PGHOST, PGPORT, PGUSER, PGDATABASE. The password is taken from
# PGPASSWORD, else KORVEL_PASSWORD, else libpq's PGPASSFILE / ~/.pgpass.
# --seed also applies the demo data (db/seed-demo.sql): demo and tests only.
# Provisioning alone creates no login. A database of an older program is
# upgraded in place by the versioned steps of db/upgrade (run.sql), in the same
# one transaction: a failure or a stopped run leaves it as it was.
# --check reports the schema version, the steps and what would stop or keep
# the upgrade, and changes nothing (exit 0 ready, 3 blocked, 4 database newer).
# --release sets k_vars AppVer to VERSION (default: what `korvel --version`
# says), so that older desks are refused from then on. --timing prints how
# long each part took on standard error.
#
# Run it as a superuser: it creates the server's korvel roles when they are
# missing (db/roles.sql), the schema (db/schema.sql), and then hands every
# object to korvel_owner and sets the rights and row-level security of this
# database (db/access.sql). Roles are shared by the whole server, rights are
# per database, so several databases on one server are provisioned alike.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
    sed -n '2,27s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit "${1:-0}"
}

host=${KORVEL_PGHOST:-${PGHOST:-}}
port=${KORVEL_PGPORT:-${PGPORT:-}}
user=${KORVEL_USER:-${PGUSER:-}}
dbname=${PGDATABASE:-}
seed=0
mode=provision
timing=0
release_version=

while (($#)); do
    case $1 in
        -h | --host) host=$2; shift 2 ;;
        -p | --port) port=$2; shift 2 ;;
        -U | --user) user=$2; shift 2 ;;
        -d | --dbname) dbname=$2; shift 2 ;;
        --seed) seed=1; shift ;;
        --check) mode=check; shift ;;
        --release) mode=release; shift ;;
        --release-version) mode=release; release_version=$2; shift 2 ;;
        --timing) timing=1; shift ;;
        --help) usage 0 ;;
        *) echo "provision.sh: unknown argument: $1" >&2; usage 2 >&2 ;;
    esac
done

if [[ -z $dbname ]]; then
    echo "provision.sh: no database given (-d DATABASE or PGDATABASE)" >&2
    exit 2
fi

if [[ -z ${PGPASSWORD:-} && -n ${KORVEL_PASSWORD:-} ]]; then
    export PGPASSWORD=$KORVEL_PASSWORD
fi

connect=(-d "$dbname")
[[ -n $host ]] && connect+=(-h "$host")
[[ -n $port ]] && connect+=(-p "$port")
[[ -n $user ]] && connect+=(-U "$user")

case $mode in
    check)
        # In a transaction that is rolled back: the check changes nothing.
        status=0
        report=$(psql -X -q -v ON_ERROR_STOP=1 "${connect[@]}" -c 'BEGIN' \
            -f "$here/upgrade/check.sql" -c 'ROLLBACK') || status=$?
        ((status == 0)) || exit 2
        sed '/^RESULT /d' <<<"$report"
        case $(sed -n 's/^RESULT //p' <<<"$report") in
            ok) exit 0 ;;
            blocked) exit 3 ;;
            *) exit 4 ;;
        esac
        ;;
    release)
        if [[ -z $release_version ]]; then
            program=${KORVEL_PROGRAM:-korvel}
            release_version=$("$program" --version 2>/dev/null | sed -n '1s/^korvel \([0-9.]*\).*/\1/p') || true
            if [[ -z $release_version ]]; then
                echo "provision.sh: the program's version is unknown: install korvel or give --release-version" >&2
                exit 2
            fi
        fi
        exec psql -X -q -v ON_ERROR_STOP=1 --single-transaction "${connect[@]}" \
            -v app_version="$release_version" -f "$here/upgrade/release.sql"
        ;;
esac

# One psql, one transaction: the versioned steps, then what every provisioning applies.
parts=(upgrade/run.sql roles.sql schema.sql)
((seed)) && parts+=(seed-demo.sql)
parts+=(access.sql)
files=()
((timing)) && files+=(-f "$here/upgrade/mark.sql")
for part in "${parts[@]}"; do
    files+=(-f "$here/$part")
    ((timing)) && files+=(-c "\\set part $part" -f "$here/upgrade/mark.sql")
done
psql -X -q -v ON_ERROR_STOP=1 --single-transaction "${connect[@]}" "${files[@]}"
