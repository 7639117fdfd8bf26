#!/usr/bin/env bash
# Build korvel and run its tests against a fresh throwaway database.
#
#   bash scripts/test.sh [CTEST ARGUMENTS...]
#
# The database is made anew in <repo>/.local/testdb and stopped on exit.
# Exits with ctest's status.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$repo/.local/testdb

bash "$repo/scripts/deps.sh"
bash "$repo/scripts/build.sh"

bash "$repo/scripts/db-stop.sh" --purge "$dir" >/dev/null
trap 'bash "$repo/scripts/db-stop.sh" "$dir" >/dev/null || true' EXIT
bash "$repo/scripts/db-start.sh" "$dir"

# shellcheck source=/dev/null
source "$dir/env.sh"
export QT_QPA_PLATFORM=offscreen

status=0
ctest --test-dir "$repo/build" --no-tests=error --output-on-failure -j"$(nproc)" "$@" || status=$?
exit "$status"
