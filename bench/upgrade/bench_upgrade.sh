#!/usr/bin/env bash
# Upgrade speed of an older program's database, in place, by db/provision.sh.
#
#   bash bench/upgrade/bench_upgrade.sh [IPRAS]      # default 500000 (4 events each)
#
# Needs the throwaway cluster's environment (scripts/db-start.sh, then source its
# env.sh); a --durable cluster times it as a production server would. Fills a database
# of the older shape (tests/data/legacy_schema.sql, legacy_rows.sql) outside the timing,
# then, holding the benchmark lock (KORVEL_BENCH_LOCK, when set), times
# "korvel-provision --check" and the upgrade with the time of each part, while a reader
# asks prg and k_evdt for one row every 0.2 s and reports how long it waited at most.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ipras=${1:-500000}
[[ -n ${KORVEL_PGPORT:-} ]] || { echo "bench_upgrade.sh: source the cluster's env.sh first" >&2; exit 2; }
export PGHOST=$KORVEL_PGHOST PGPORT=$KORVEL_PGPORT PGUSER=$KORVEL_USER PGPASSWORD=$KORVEL_PASSWORD
unset PGDATABASE PGOPTIONS
db=bench_upgrade_$ipras
work=$(mktemp -d)
trap 'kill "${probe:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

seconds() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f", b - a }'; }

echo "Filling $db: $ipras IPRAs, $((ipras * 4)) events"
t=$(seconds)
psql -X -q -d postgres -c "SET client_min_messages = warning" -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" -c "CREATE DATABASE $db"
psql -X -q -v ON_ERROR_STOP=1 -d "$db" -v ipras="$ipras" -v suffix=_BENCH \
    -f "$repo/tests/data/legacy_schema.sql" -f "$repo/tests/data/legacy_rows.sql"
psql -X -q -d "$db" -c "VACUUM ANALYZE"
psql -X -At -d "$db" -c "SELECT format('  prg %s, k_person %s, k_address %s, k_doc %s, k_ipra_evnt %s, k_evdt %s; %s',
    (SELECT count(*) FROM prg), (SELECT count(*) FROM k_person), (SELECT count(*) FROM k_address),
    (SELECT count(*) FROM k_doc), (SELECT count(*) FROM k_ipra_evnt), (SELECT count(*) FROM k_evdt),
    pg_size_pretty(pg_database_size(current_database())))"
echo "  filled in $(since "$t") s"

if [[ -n ${KORVEL_BENCH_LOCK:-} ]]; then
    exec 9>>"$KORVEL_BENCH_LOCK"
    echo "Waiting for the benchmark lock $KORVEL_BENCH_LOCK"
    flock 9
    echo "Holding the benchmark lock"
fi
echo "Load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"

t=$(seconds)
status=0
bash "$repo/db/provision.sh" -d "$db" --check >"$work/check" || status=$?
echo "korvel-provision --check: $(since "$t") s (exit $status, $(grep -c '^\[' "$work/check") findings)"
if ((status != 0)); then
    cat "$work/check"
    exit 1
fi

# The reader: each round asks for one row of prg and of k_evdt and notes how long it took.
(
    while :; do
        psql -X -At -d "$db" -c "SELECT extract(epoch FROM clock_timestamp())" \
            -c "SELECT 1 FROM prg WHERE id = 1" -c "SELECT 1 FROM k_evdt WHERE id = 1" \
            -c "SELECT extract(epoch FROM clock_timestamp())" 2>/dev/null |
            awk 'NR == 1 { a = $1 } END { if (NR >= 2) printf "%.2f\n", $1 - a }' >>"$work/waits"
        sleep 0.2
    done
) &
probe=$!

t=$(seconds)
bash "$repo/db/provision.sh" -d "$db" --timing 2>"$work/timing"
total=$(since "$t")
sleep 0.5
kill "$probe" 2>/dev/null || true
wait "$probe" 2>/dev/null || true
probe=
sed -n 's/^время: /  /p' "$work/timing"
echo "korvel-provision (upgrade): $total s"
echo "Longest wait of a reader of prg and k_evdt: $(sort -n "$work/waits" | tail -n 1) s ($(wc -l <"$work/waits") reads)"
psql -X -At -d "$db" -c "SELECT format('  after: prg %s, k_evdt %s, k_ipra_events %s, k_ipra_tally %s; schema version %s',
    (SELECT count(*) FROM prg), (SELECT count(*) FROM k_evdt), (SELECT count(*) FROM k_ipra_events),
    (SELECT count(*) FROM k_ipra_tally), (SELECT max(version) FROM k_schema_version))"
t=$(seconds)
bash "$repo/db/provision.sh" -d "$db" >/dev/null
echo "korvel-provision again on the upgraded database: $(since "$t") s"
psql -X -q -d postgres -c "DROP DATABASE $db WITH (FORCE)"
