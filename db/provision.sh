#!/usr/bin/env bash
# Provision the korvel schema in a PostgreSQL database (idempotent).
#
#   db/provision.sh [-h HOST] [-p PORT] [-U USER] [-d DATABASE] [--seed]
#
# Defaults come from KORVEL_PGHOST, KORVEL_PGPORT, KORVEL_USER, then libpq's
# own PGHOST, PGPORT, PGUSER, PGDATABASE. The password is taken from
# PGPASSWORD, else KORVEL_PASSWORD, else libpq's PGPASSFILE / ~/.pgpass.
# --seed also applies the demo data (db/seed-demo.sql): demo and tests only.
# Provisioning alone creates no login.
#
# Run it as a superuser: it creates the server's korvel roles when they are
# missing (db/roles.sql), the schema (db/schema.sql), and then hands every
# object to korvel_owner and sets the rights and row-level security of this
# database (db/access.sql). Roles are shared by the whole server, rights are
# per database, so several databases on one server are provisioned alike.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

usage() {
    sed -n '2,16s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
    exit "${1:-0}"
}

host=${KORVEL_PGHOST:-${PGHOST:-}}
port=${KORVEL_PGPORT:-${PGPORT:-}}
user=${KORVEL_USER:-${PGUSER:-}}
dbname=${PGDATABASE:-}
seed=0

while (($#)); do
    case $1 in
        -h | --host) host=$2; shift 2 ;;
        -p | --port) port=$2; shift 2 ;;
        -U | --user) user=$2; shift 2 ;;
        -d | --dbname) dbname=$2; shift 2 ;;
        --seed) seed=1; shift ;;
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

args=(-X -q -v ON_ERROR_STOP=1 --single-transaction -d "$dbname")
[[ -n $host ]] && args+=(-h "$host")
[[ -n $port ]] && args+=(-p "$port")
[[ -n $user ]] && args+=(-U "$user")

files=(-f "$here/roles.sql" -f "$here/schema.sql")
((seed)) && files+=(-f "$here/seed-demo.sql")
files+=(-f "$here/access.sql")

psql "${args[@]}" "${files[@]}"
