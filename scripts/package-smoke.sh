#!/usr/bin/env bash
# Install the built package and try the installed program as a desk and a
# scheduler would: --version, --help, a wrong command line and the window
# without a display, korvel-provision on a database that does not exist yet,
# and korvel import / harvest of the fixtures into it.
#
#   bash scripts/package-smoke.sh [PACKAGE.deb]
#
# The package defaults to the one scripts/package.sh built. The database is a
# throwaway cluster in <repo>/.local/smokedb, stopped on exit.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deb=${1:-$(ls -t "$repo"/build/korvel_*.deb 2>/dev/null | head -n 1)}
[[ -f $deb ]] || { echo "package-smoke.sh: no package (run scripts/package.sh)" >&2; exit 1; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")

fail() {
    echo "package-smoke.sh: $*" >&2
    exit 1
}

sudo=()
((EUID == 0)) || sudo=(sudo)
echo "package-smoke.sh: installing $deb"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --reinstall "$deb" </dev/null >/dev/null

desktop-file-validate /usr/share/applications/korvel.desktop
[[ -x /usr/bin/korvel-provision && -f /usr/share/korvel/schema.sql ]] ||
    fail "korvel-provision or the schema is not installed"

# As on a server: no display, no platform chosen.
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
for word in import harvest admin --settings --dsn --user "Коды выхода"; do
    [[ $out == *"$word"* ]] || fail "korvel --help does not name $word"
done
expect 2 "${nodisplay[@]}" korvel --bogus
expect 2 "${nodisplay[@]}" korvel bogus
expect 1 "${nodisplay[@]}" korvel
[[ $(wc -l <<<"$out") == 1 ]] || fail "the window without a display says more than a line: $out"
echo "  without a display: $out"

dir=$repo/.local/smokedb
bash "$repo/scripts/db-stop.sh" --purge "$dir" >/dev/null
trap 'bash "$repo/scripts/db-stop.sh" "$dir" >/dev/null || true' EXIT
bash "$repo/scripts/db-start.sh" "$dir" >/dev/null
# shellcheck source=/dev/null
source "$dir/env.sh"

# A database the server does not have yet; provisioning twice changes nothing.
db=korvel_smoke
for _ in 1 2; do
    expect 0 korvel-provision -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -d "$db"
done
count() {
    PGPASSWORD=$KORVEL_PASSWORD psql -X -At -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres \
        -d "$db" -c "SELECT count(*) FROM $1"
}
[[ $(count prg) == 0 ]] || fail "a provisioned database holds IPRAs"

# The fixtures, less the one whose bad date ends a run on purpose.
files=$(mktemp -d)
trap 'rm -rf "$files"; bash "$repo/scripts/db-stop.sh" "$dir" >/dev/null || true' EXIT
cp "$repo"/tests/data/*.xml "$files"/
rm "$files/ipra_bad_date.xml"

# Through the driver without a data source, as the connection dialog can set it.
connection="DRIVER={KorvelPostgreSQL};SERVER=127.0.0.1;PORT=$KORVEL_PGPORT;DATABASE=$db"

# The first login, made by the provisioning superuser; the commands then sign in as it
# through the shared account, as a scheduler on a server does.
PGPASSWORD=$KORVEL_PASSWORD psql -X -q -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -d "$db" \
    -c "INSERT INTO rhb_exc (id, name, scode, inn, ogrn) VALUES (1, 'Проверка', 'П', '1', '1') ON CONFLICT DO NOTHING"
expect 0 bash -c 'printf "%s\n" SMOKE10 | "$@"' _ "${nodisplay[@]}" \
    korvel admin add-login SMOKE --level 10 --org 1 --dsn "$connection"
nodisplay+=(KORVEL_USER="$KORVEL_APP_USER" KORVEL_PASSWORD="$KORVEL_APP_PASSWORD"
            KORVEL_LOGIN=SMOKE KORVEL_LOGIN_PASSWORD=SMOKE10)
# The fixtures hold broken files on purpose: they are refused and the run says so (3).
expect 3 "${nodisplay[@]}" korvel import "$files" --dsn "$connection"
stored=$(sed -n 's/^Загружено новых записей - \([0-9]*\)$/\1/p' <<<"$out")
[[ -n $stored && $stored -gt 0 && $(count prg) == "$stored" ]] ||
    fail "korvel import stored $(count prg) IPRAs, said '$stored': $out"
echo "  korvel import: $stored IPRAs stored"
expect 3 "${nodisplay[@]}" korvel import "$files" --dsn "$connection"
[[ $out == *"Загружено новых записей - 0"* && $(count prg) == "$stored" ]] ||
    fail "the second import stored again: $out"
expect 3 "${nodisplay[@]}" korvel harvest "$files" --dsn "$connection"
(($(count k_mo_names) > 0)) || fail "korvel harvest collected no sender name: $out"
echo "package-smoke.sh: the installed package works"

# The upgrade of an older program's database, as docs/upgrade.md orders it: back up, check,
# upgrade, passwords, cut-over; then a login signs in with its old password, and a login of
# a level without rights is refused with its level named.
old=korvel_smoke_old
PGPASSWORD=$KORVEL_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KORVEL_PGPORT" \
    -U postgres -d postgres -c "CREATE DATABASE $old"
PGPASSWORD=$KORVEL_PASSWORD psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$KORVEL_PGPORT" \
    -U postgres -d "$old" -v ipras=50 -v suffix=_SMOKE \
    -f "$repo/tests/data/legacy_schema.sql" -f "$repo/tests/data/legacy_rows.sql"
backup=$(mktemp)
PGPASSWORD=$KORVEL_PASSWORD pg_dump -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -Fc \
    -f "$backup" "$old"
[[ -s $backup ]] || fail "pg_dump wrote no backup"
rm -f "$backup"
expect 0 korvel-provision -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -d "$old" --check
[[ $out == *"Шаги обновления: 1"* ]] || fail "korvel-provision --check names no step: $out"
expect 0 korvel-provision -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -d "$old"
old_connection="DRIVER={KorvelPostgreSQL};SERVER=127.0.0.1;PORT=$KORVEL_PGPORT;DATABASE=$old"
expect 0 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KORVEL_SETTINGS=/nonexistent/korvel.ini \
    korvel admin migrate-passwords --dsn "$old_connection"
[[ $out == *"Пароли переведены в хеш: 9"* ]] || fail "migrate-passwords: $out"
expect 0 korvel-provision -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -d "$old" --release
[[ $out == *"AppVer: 0.9.4.0 → 1.0.0.0"* ]] || fail "korvel-provision --release: $out"
oldsignin=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM KORVEL_SETTINGS=/nonexistent/korvel.ini
           KORVEL_USER="$KORVEL_APP_USER" KORVEL_PASSWORD="$KORVEL_APP_PASSWORD")
expect 3 "${oldsignin[@]}" KORVEL_LOGIN=ADMIN_SMOKE KORVEL_LOGIN_PASSWORD='ADM!N10' \
    korvel harvest "$files" --dsn "$old_connection"
expect 1 "${oldsignin[@]}" KORVEL_LOGIN=GUEST_SMOKE KORVEL_LOGIN_PASSWORD=GUEST \
    korvel harvest "$files" --dsn "$old_connection"
[[ $out == *"уровень доступа 3"* ]] || fail "a level without rights was not named: $out"
PGPASSWORD=$KORVEL_PASSWORD psql -X -q -h 127.0.0.1 -p "$KORVEL_PGPORT" -U postgres -d postgres \
    -c "DROP DATABASE $old WITH (FORCE)" \
    -c "DROP ROLE IF EXISTS \"MO1_SMOKE\", \"MO2_SMOKE\", \"DISTR_SMOKE\", \"EXPERT_SMOKE\", \"ADMIN_SMOKE\", \"NOORG_SMOKE\", \"TWICE_SMOKE\""
echo "package-smoke.sh: an older database upgraded, its logins sign in"
