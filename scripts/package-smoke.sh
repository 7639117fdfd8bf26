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
