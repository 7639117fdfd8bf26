#!/usr/bin/env bash
# Install the built package and deploy it on a throwaway server the way
# docs/deployment.md does: the guide's marked command blocks, taken from the
# guide itself and run in its order (provisioning as the superuser, the shared
# account's password, pg_hba.conf, the first organisation and logins, a backup
# and its restore, the service account and its settings, the units). Then the
# example service's own commands run as its account, with its environment, on
# the fixtures, whose broken files are refused and moved aside while the run
# goes on (status 3); a desk's report signs in through the shared account over
# verify-full TLS; an older program's database is upgraded as docs/upgrade.md
# orders it. Before that: --version, --help, a wrong command line and the
# window without a display.
#
#   bash scripts/package-smoke.sh [PACKAGE.deb]
#
# The package defaults to the one scripts/package.sh built. It needs root (or
# sudo): it installs the package, makes the service account and the folders
# the guide names, and removes them all again, the package included, when it
# ends. It refuses to run where any of them exists already. The database is a
# throwaway cluster in <repo>/.local/smokedb, stopped on exit.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
((EUID == 0)) || exec sudo bash "${BASH_SOURCE[0]}" "$@"

# Nothing of the caller's libpq, ODBC or korvel settings reaches the steps.
while read -r name; do
    unset "$name"
done < <(compgen -e | grep -E '^(PG|KORVEL_|ODBC)' || true)

deb=${1:-$(ls -t "$repo"/build/korvel_*.deb 2>/dev/null | head -n 1)}
[[ -f $deb ]] || { echo "package-smoke.sh: no package (run scripts/package.sh)" >&2; exit 1; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")

fail() {
    echo "package-smoke.sh: $*" >&2
    exit 1
}

# What the guide's steps make on the machine; none may be there before.
made_paths=(/etc/korvel /srv/ipra /etc/systemd/system/korvel-import.service
            /etc/systemd/system/korvel-import.timer)
for p in "${made_paths[@]}"; do
    [[ ! -e $p ]] || fail "$p exists: not on a machine with a real installation"
done
! id korvel >/dev/null 2>&1 || fail "the account korvel exists: not on a machine with a real installation"

dir=$repo/.local/smokedb
work=$(mktemp -d)
made_unit_dir=0
cleanup() {
    set +e
    bash "$repo/scripts/db-stop.sh" "$dir" >/dev/null 2>&1
    rm -rf "${made_paths[@]}"
    ((made_unit_dir)) && rmdir /etc/systemd/system /etc/systemd 2>/dev/null
    id korvel >/dev/null 2>&1 && userdel korvel
    getent group korvel >/dev/null && groupdel korvel 2>/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q korvel </dev/null >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

echo "package-smoke.sh: installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$deb" </dev/null >/dev/null

desktop-file-validate /usr/share/applications/korvel.desktop
# The guide as the package ships it, which must be the one in the sources.
guide=/usr/share/doc/korvel/deployment.md
cmp -s "$guide" "$repo/docs/deployment.md" || fail "the package's deployment guide is not docs/deployment.md"
[[ -x /usr/bin/korvel-provision && -f /usr/share/korvel/schema.sql ]] ||
    fail "korvel-provision or the schema is not installed"

# As on a server: no display, no platform chosen, no settings of this shell.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
           KORVEL_SETTINGS=/nonexistent/korvel.ini)

# expect STATUS COMMAND...: runs it, keeps its output in $out, checks its status.
expect() {
    local want=$1 status=0
    shift
    out=$("$@" 2>&1) || status=$?
    ((status == want)) || fail "$* ended with $status, not $want: $out"
}

expect 0 "${nodisplay[@]}" korvel --version
[[ $out == "korvel 1.0.0.0 "* ]] || fail "korvel --version says: $out"
echo "  $out"
expect 0 "${nodisplay[@]}" korvel --help
for word in import harvest admin add-org report --settings --dsn --user KORVEL_LOGIN "Коды выхода"; do
    [[ $out == *"$word"* ]] || fail "korvel --help does not name $word"
done
expect 2 "${nodisplay[@]}" korvel --bogus
expect 2 "${nodisplay[@]}" korvel bogus
expect 1 "${nodisplay[@]}" korvel
[[ $(wc -l <<<"$out") == 1 ]] || fail "the window without a display says more than a line: $out"
echo "  without a display: $out"

# --- the server: a throwaway cluster with a certificate of its own authority ------

bash "$repo/scripts/db-stop.sh" --purge "$dir" >/dev/null
bash "$repo/scripts/db-start.sh" "$dir" >/dev/null
# shellcheck source=lib-db.sh
source "$repo/scripts/lib-db.sh"
data=$(cluster_base "$dir")/data
port=$(<"$dir/port")
superuser_password=$(<"$dir/password")

(
    cd "$work"
    openssl req -x509 -new -nodes -newkey rsa:2048 -keyout ca.key -out ca.pem -days 2 \
        -subj "/CN=korvel smoke authority"
    openssl req -new -nodes -newkey rsa:2048 -keyout server.key -out server.csr -subj "/CN=127.0.0.1"
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
        -extfile <(printf 'subjectAltName=IP:127.0.0.1\n') -out server.crt
) >/dev/null 2>&1 || fail "openssl could not make the certificates"
install -m 0600 -o "$SERVER_USER" "$work/server.key" "$data/server.key"
install -m 0644 -o "$SERVER_USER" "$work/server.crt" "$data/server.crt"
printf "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n" |
    as_server tee -a "$data/korvel.conf" >/dev/null

superuser() {
    PGPASSWORD=$superuser_password psql -X -q -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" \
        -U postgres "$@"
}
superuser -d postgres -c 'SELECT pg_reload_conf()' >/dev/null

# --- the guide's steps ----------------------------------------------------------------

# The guide's own names of the site's values, given this server's.
site="DBHOST=127.0.0.1 DBPORT=$port DB=korvel_smoke BACKUPS=$work/backups"
db=korvel_smoke

# block NAME: the command block that follows "<!-- smoke: NAME -->" in the guide.
block() {
    awk -v mark="<!-- smoke: $1 -->" '
        $0 == mark { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }
    ' "$guide"
}

steps=(site provision app-password hba first-logins backup restore service-account units)
marked=$(sed -n 's/^<!-- smoke: \(.*\) -->$/\1/p' "$guide" | tr '\n' ' ')
[[ $marked == "${steps[*]} " ]] ||
    fail "docs/deployment.md marks the steps '$marked'; this test runs '${steps[*]}'"
[[ $(block site | sed -n 's/^\([A-Z]*\)=.*/\1/p' | tr '\n' ' ') == "DBHOST DBPORT DB BACKUPS " ]] ||
    fail "the guide's site values are not DBHOST, DBPORT, DB, BACKUPS"

# As root, the guide's sudo is the command itself (and "sudo -u USER" runs as USER).
guide_sudo='sudo() { if [[ $1 == -u ]]; then local u=$2; shift 2; runuser -u "$u" -- "$@"; else "$@"; fi; }'
mkdir -p "$work/home"

# run STEP [INPUT]: runs the guide's block STEP with this server's site values, as an
# administrator whose superuser password is in PGPASSWORD and who has no settings of his
# own, without a terminal (psql's \password then reads standard input).
run() {
    local step=$1 input=${2:-/dev/null} script
    script=$(block "$step")
    [[ -n $script ]] || fail "docs/deployment.md has no block '$step'"
    echo "  docs/deployment.md: $step"
    if ! (cd "$work" && "${nodisplay[@]}" HOME="$work/home" PGPASSWORD="$superuser_password" \
        setsid -w bash -c "set -euo pipefail; $guide_sudo; $site; $script" \
        <"$input" >"$work/$step.log" 2>&1); then
        cat "$work/$step.log" >&2
        fail "the step '$step' of docs/deployment.md failed"
    fi
}

run provision
[[ $(superuser -d "$db" -c 'SELECT count(*) FROM prg') == 0 ]] || fail "a provisioned database holds IPRAs"
[[ $(superuser -d postgres -c "SELECT rolcanlogin FROM pg_roles WHERE rolname = 'korvel_owner'") == f ]] ||
    fail "korvel_owner may log in"

app_password=SMOKE-APP-$$
printf '%s\n%s\n' "$app_password" "$app_password" >"$work/app-password.in"
run app-password "$work/app-password.in"

# The guide's pg_hba.conf line, on this server's database (and the older one upgraded below)
# and address; the superuser keeps a way in of its own.
hba=$(block hba)
[[ $(wc -l <<<"$hba") == 1 ]] || fail "the guide's pg_hba.conf block is not one line"
read -r -a fields <<<"$hba"
((${#fields[@]} == 5)) || fail "the guide's pg_hba.conf line has not five fields: $hba"
echo "  docs/deployment.md: hba"
printf '%s\n' "local all postgres scram-sha-256" "host all postgres 127.0.0.1/32 scram-sha-256" \
    "${fields[0]} $db,${db}_old ${fields[2]} 127.0.0.1/32 ${fields[4]}" |
    as_server tee "$data/pg_hba.conf" >/dev/null
superuser -d postgres -c 'SELECT pg_reload_conf()' >/dev/null

run first-logins
[[ $(superuser -d "$db" -c "SELECT string_agg(login || ':' || lvl || ':' || mo_id, ' ' ORDER BY login) FROM k_login") == "COORDINATOR:10:1 IMPORT:8:1" ]] ||
    fail "the first logins are not COORDINATOR (10) and IMPORT (8) of organisation 1"

run backup
dump=$work/backups/$db-$(date +%F).dump
[[ -s $dump && $(stat -c %a "$work/backups") == 700 ]] || fail "no dump in a private folder: $dump"
run restore
[[ $(superuser -d "${db}_restored" -c 'SELECT count(*) FROM k_login') == 2 &&
    $(superuser -d postgres -c "SELECT has_database_privilege('korvel_app', '${db}_restored', 'CONNECT')") == t ]] ||
    fail "the restored database lacks its logins or its rights"

[[ -d /etc/systemd/system ]] || { mkdir -p /etc/systemd/system; made_unit_dir=1; }
run service-account
[[ $(stat -c '%a %U' /etc/korvel/korvel.ini) == "600 korvel" ]] ||
    fail "the service's settings are not 0600 and the service account's"
run units

# --- the nightly run, as the service runs it ---------------------------------------------

unit=/etc/systemd/system/korvel-import.service
unit_value() { sed -n "s/^$1=//p" "$unit"; }
[[ $(unit_value User) == korvel ]] || fail "the example service does not run as korvel"
# The unit's own environment and nothing else; the account has no home.
service_env=(env -i PATH=/usr/bin:/bin HOME=/nonexistent USER=korvel LOGNAME=korvel)
while read -r assignment; do
    service_env+=("$assignment")
done < <(unit_value Environment)
# unit_command KEY: the command of the unit's KEY line, split as the unit writes it (no
# quoting there); a leading "-" (status ignored) is dropped.
unit_command() {
    local line
    line=$(unit_value "$1")
    [[ -n $line ]] || fail "the example service has no $1"
    read -r -a command <<<"${line#-}"
}
[[ $(unit_value ExecStart) == *"--wait "* ]] || fail "the example service's import does not wait"
for folder in $(unit_value ReadWritePaths); do
    [[ -d $folder ]] || fail "the service writes $folder, which the guide does not make"
done

incoming=/srv/ipra/incoming
install -m 0640 -o korvel -g korvel "$repo"/tests/data/*.xml "$incoming"/
files=$(ls "$incoming" | wc -l)
unit_command ExecStartPre
status=0
out=$(runuser -u korvel -- "${service_env[@]}" "${command[@]}" 2>&1) || status=$?
((status == 0 || status == 3)) || fail "the service's harvest ended with $status: $out"
(($(superuser -d "$db" -c 'SELECT count(*) FROM k_mo_names') > 0)) ||
    fail "the service's harvest collected no sender name: $out"
unit_command ExecStart
# The fixtures hold broken files on purpose (one with a date that does not convert among
# them): each is refused and moved aside, the run goes on and says so (3).
expect 3 runuser -u korvel -- "${service_env[@]}" "${command[@]}"
stored=$(sed -n 's/^Загружено новых записей - \([0-9]*\)$/\1/p' <<<"$out")
[[ -n $stored && $stored -gt 0 && $(superuser -d "$db" -c 'SELECT count(*) FROM prg') == "$stored" ]] ||
    fail "the service's import stored $(superuser -d "$db" -c 'SELECT count(*) FROM prg') IPRAs, said '$stored': $out"
[[ -z $(ls "$incoming") && -f /srv/ipra/failed/ipra_bad_date.xml ]] ||
    fail "the files were not all moved, or the bad date not to failed: $(ls -R /srv/ipra)"
(($(ls /srv/ipra/done | wc -l) + $(ls /srv/ipra/failed | wc -l) == files)) || fail "files went missing"
echo "  the service's import: $stored IPRAs stored, $(ls /srv/ipra/failed | wc -l) files refused"
# The stored files again: all unchanged (0), nothing stored twice.
cp -p /srv/ipra/done/*.xml "$incoming"/
expect 0 runuser -u korvel -- "${service_env[@]}" "${command[@]}"
[[ $out == *"Загружено новых записей - 0"* && $(superuser -d "$db" -c 'SELECT count(*) FROM prg') == "$stored" ]] ||
    fail "the second import stored again: $out"

# A desk in shared mode: the coordinator's report through korvel_app, verify-full.
expect 0 "${nodisplay[@]}" HOME="$work/home" \
    KORVEL_DSN="DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=$port;DATABASE=$db;sslmode=verify-full;pqopt={sslrootcert=$work/ca.pem}" \
    KORVEL_AUTH=shared KORVEL_USER=korvel_app KORVEL_PASSWORD="$app_password" \
    KORVEL_LOGIN=COORDINATOR KORVEL_LOGIN_PASSWORD=COORDINATOR-PASSWORD \
    korvel report summary --from 01.01.2000 --to 31.12.2100 --format csv --out "$work/summary.csv"
echo "  a desk's report: $out"
echo "package-smoke.sh: the installed package works as docs/deployment.md deploys it"

# --- the upgrade of an older program's database, as docs/upgrade.md orders it ------------
# Back up, check, upgrade, passwords, cut-over; then a login signs in with its old password,
# and a login of a level without rights is refused with its level named.
old=${db}_old
superuser -d postgres -c "CREATE DATABASE $old"
superuser -d "$old" -v ipras=50 -v suffix=_SMOKE \
    -f "$repo/tests/data/legacy_schema.sql" -f "$repo/tests/data/legacy_rows.sql" >/dev/null
backup=$work/old-before-upgrade.dump
PGPASSWORD=$superuser_password pg_dump -h 127.0.0.1 -p "$port" -U postgres -Fc -f "$backup" "$old"
[[ -s $backup ]] || fail "pg_dump wrote no backup"
provision=(env PGPASSWORD="$superuser_password" korvel-provision -h 127.0.0.1 -p "$port" -U postgres -d "$old")
expect 0 "${provision[@]}" --check
[[ $out == *"Шаги обновления: 1"* ]] || fail "korvel-provision --check names no step: $out"
expect 0 "${provision[@]}"
old_connection="DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=$port;DATABASE=$old;sslmode=require"
expect 0 "${nodisplay[@]}" HOME="$work/home" KORVEL_USER=postgres KORVEL_PASSWORD="$superuser_password" \
    korvel admin migrate-passwords --dsn "$old_connection"
[[ $out == *"Пароли переведены в хеш: 9"* ]] || fail "migrate-passwords: $out"
expect 0 "${provision[@]}" --release
[[ $out == *"AppVer: 0.9.4.0 → 1.0.0.0"* ]] || fail "korvel-provision --release: $out"
fixtures=$work/fixtures
mkdir -p "$fixtures"
cp "$repo"/tests/data/*.xml "$fixtures"/
oldsignin=("${nodisplay[@]}" HOME="$work/home" KORVEL_USER=korvel_app KORVEL_PASSWORD="$app_password")
expect 3 "${oldsignin[@]}" KORVEL_LOGIN=ADMIN_SMOKE KORVEL_LOGIN_PASSWORD='ADM!N10' \
    korvel harvest "$fixtures" --dsn "$old_connection"
expect 1 "${oldsignin[@]}" KORVEL_LOGIN=GUEST_SMOKE KORVEL_LOGIN_PASSWORD=GUEST \
    korvel harvest "$fixtures" --dsn "$old_connection"
[[ $out == *"уровень доступа 3"* ]] || fail "a level without rights was not named: $out"
superuser -d postgres -c "DROP DATABASE $old WITH (FORCE)" \
    -c "DROP ROLE IF EXISTS \"MO1_SMOKE\", \"MO2_SMOKE\", \"DISTR_SMOKE\", \"EXPERT_SMOKE\", \"ADMIN_SMOKE\", \"NOORG_SMOKE\", \"TWICE_SMOKE\""
echo "package-smoke.sh: an older database upgraded, its logins sign in"
