#!/usr/bin/env bash
# Build korvel, start the demo database and run the program.
#
#   bash scripts/demo.sh [PROGRAM ARGUMENTS...]
#
# The database lives in $KORVEL_DB_DIR (default <repo>/.local/db) and stays
# up after the program ends; stop it with scripts/db-stop.sh. Demo logins are
# listed in README.md.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${KORVEL_DB_DIR:-$repo/.local/db}

bash "$repo/scripts/deps.sh"
bash "$repo/scripts/build.sh"
bash "$repo/scripts/db-start.sh" --demo "$dir"

# shellcheck source=/dev/null
source "$dir/env.sh"
# Desks never use the superuser: shared sign-in through korvel_app, unless
# KORVEL_AUTH=database, where the login dialog connects as the typed login.
export KORVEL_USER=$KORVEL_APP_USER KORVEL_PASSWORD=$KORVEL_APP_PASSWORD

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    cat >&2 <<'MSG'
demo.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).
  korvel is a desktop program and needs one. Without a screen, try
    xvfb-run -a bash scripts/demo.sh
  or run it off screen with QT_QPA_PLATFORM=offscreen bash scripts/demo.sh
MSG
    exit 1
fi

program=$repo/build/src/app/korvel
if [[ ! -x $program ]]; then
    echo "demo.sh: $program was not built (see the build output above)" >&2
    exit 1
fi
exec "$program" "$@"
