#!/usr/bin/env bash
# Build korvel and run its tests against a fresh throwaway database.
#
#   bash scripts/test.sh [--at 'YYYY-MM-DD HH:MM:SS'] [CTEST ARGUMENTS...]
#
# The database is made anew in <repo>/.local/testdb and stopped on exit.
# --at runs the database server and the tests on a faked clock (libfaketime)
# that starts at that local time and goes on ticking; the build itself runs
# on the real clock. Exits with ctest's status.
#
# Whatever the caller's shell exports for libpq (PG*), unixODBC (ODBC*) or
# korvel itself (KORVEL_*) is dropped first: the tests see the throwaway
# database's settings and nothing else.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$repo/.local/testdb

at=
if [[ ${1:-} == --at ]]; then
    [[ -n ${2:-} ]] || { echo "test.sh: --at needs 'YYYY-MM-DD HH:MM:SS'" >&2; exit 2; }
    at=$2
    shift 2
fi

while read -r name; do
    unset "$name"
done < <(compgen -e | grep -E '^(PG|KORVEL_|ODBC)' || true)

bash "$repo/scripts/deps.sh"
bash "$repo/scripts/build.sh"

# The throwaway cluster, then the tests against it.
run_suite() {
    bash "$repo/scripts/db-stop.sh" --purge "$dir" >/dev/null
    trap 'bash "$repo/scripts/db-stop.sh" "$dir" >/dev/null || true' EXIT
    bash "$repo/scripts/db-start.sh" "$dir"
    # Tests start poolers of their own (tests/harness/pooler.h); what those need in every
    # database goes in before the tests copy the templates.
    bash "$repo/scripts/pooler-start.sh" --prepare "$dir"
    # shellcheck source=/dev/null
    source "$dir/env.sh"
    export QT_QPA_PLATFORM=offscreen
    local status=0
    ctest --test-dir "$repo/build" --no-tests=error --output-on-failure -j"$(nproc)" "$@" ||
        status=$?
    return "$status"
}

if [[ -n $at ]]; then
    target=$(date -d "$at" +%s) || { echo "test.sh: not a time: $at" >&2; exit 2; }
    faked=$(compgen -G '/usr/lib/*/faketime/libfaketime.so.1' | head -n 1 || true)
    [[ -n $faked ]] ||
        { echo "test.sh: libfaketime is not installed (run scripts/deps.sh)" >&2; exit 1; }
    # An offset from the real clock, not a fixed start: every process, the server's
    # included, reads the same time, and the clock goes on. Intervals (timers, timeouts)
    # are left to the real monotonic clock. The library is loaded into every process
    # directly rather than through the faketime program: an offset needs no state shared
    # between processes, and the program's shared semaphores, left behind in /dev/shm by
    # each run, are refused to a later run whose process id comes round again.
    offset=$(printf '%+d' $((target - $(date +%s))))
    export repo dir
    LD_PRELOAD=$faked FAKETIME=$offset DONT_FAKE_MONOTONIC=1 bash -c \
        'set -euo pipefail; echo "test.sh: the clock says $(date "+%F %T %Z")"; '"$(declare -f run_suite)"'; run_suite "$@"' \
        run_suite "$@"
else
    run_suite "$@"
fi
