#!/usr/bin/env bash
# A long free drive headless, watched: every EVERY simulated seconds one row of distance, average
# speed, relocations, traffic in service and the process's resident memory (VmRSS), then a summary.
#
#   bench/long_drive.sh [--km KM] [--seed N] [--every S] [--kestrel PATH] [--data-dir DIR]
#
# The drive ends at KM kilometres (default 1000; the driver is stopped with SIGTERM, which quits
# and saves as the game does) or at the time 100 km/h would have needed for them (the FreeRoam
# bound: a drive that reaches it has averaged less). Pin it to a core with taskset. Exit 0 when the
# distance was reached, 1 otherwise.
set -euo pipefail

km=1000 seed=1 every=1800 kestrel="" data=""
while (($#)); do
    case "$1" in
        --km) km=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --every) every=$2; shift 2 ;;
        --kestrel) kestrel=$2; shift 2 ;;
        --data-dir) data=$2; shift 2 ;;
        *) echo "long_drive.sh: unknown argument '$1' (see the head of the script)" >&2; exit 2 ;;
    esac
done
[[ $km =~ ^[0-9]+$ && $km -gt 0 ]] || { echo "long_drive.sh: --km needs a whole number above 0, not '$km'" >&2; exit 2; }
[[ $every =~ ^[0-9]+$ && $every -gt 0 ]] || { echo "long_drive.sh: --every needs whole seconds above 0, not '$every'" >&2; exit 2; }
[[ -n $kestrel ]] || kestrel="$(dirname "$0")/../build/release/src/kestrel"
[[ -x $kestrel ]] || { echo "long_drive.sh: no kestrel at $kestrel (build first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n $data ]] || data="$work/data"
bound=$((km * 36))  # seconds at 100 km/h

"$kestrel" --headless --autopilot FreeRoam --max-seconds "$bound" --report-every "$every" --seed "$seed" \
    --data-dir "$data" >"$work/result" 2>"$work/progress" &
pid=$!
stop() { kill -TERM "$pid" 2>/dev/null || true; }
trap 'stop; rm -rf "$work"' EXIT
trap 'stop; exit 130' INT TERM

field() { sed -nE "s/.*\"$1\":(-?[0-9.e+]+).*/\1/p" <<<"$2"; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true; }

echo "kestrel $kestrel, seed $seed, $km km (bound $bound s), a row every $every simulated s"
printf '%8s %10s %9s %9s %8s %8s %7s %8s\n' sim_h km avg_kmh last_kmh relocs traffic wrecks rss_mib
seen=0 rows=0 last_km=0 last_s=0 reached=0
rss=()
while :; do
    alive=1
    kill -0 "$pid" 2>/dev/null || alive=0
    while IFS= read -r line; do
        seen=$((seen + 1))
        [[ $line == '{"simSeconds"'* ]] || continue
        rows=$((rows + 1))
        s=$(field simSeconds "$line") m=$(field mileage "$line")
        r=$(rss_kib)  # none once the drive has ended
        [[ -z $r ]] || rss+=("$r")
        awk -v s="$s" -v m="$m" -v ls="$last_s" -v lm="$last_km" -v rel="$(field relocations "$line")" \
            -v tr="$(field traffic "$line")" -v wr="$(field wrecks "$line")" -v r="$r" 'BEGIN {
            km = m / 1000; printf "%8.2f %10.1f %9.1f %9.1f %8d %8d %7d %8s\n", s / 3600, km,
            (s > 0 ? km / (s / 3600) : 0), (s > ls ? (km - lm) / ((s - ls) / 3600) : 0), rel, tr, wr,
            (r == "" ? "-" : sprintf("%.1f", r / 1024)) }'
        last_s=$s last_km=$(awk -v m="$m" 'BEGIN { print m / 1000 }')
        if ((reached == 0)) && awk -v k="$last_km" -v t="$km" 'BEGIN { exit !(k >= t) }'; then
            reached=1
            stop
        fi
    done < <(tail -n +"$((seen + 1))" "$work/progress")
    ((alive)) || break
    sleep 1
done
wait "$pid" && code=0 || code=$?

result=$(cat "$work/result")
grep -v '^{"simSeconds"' "$work/progress" >&2 || true
echo "result: $result (exit $code)"
[[ -n $result ]] || { echo "long_drive.sh: the drive printed no result" >&2; exit 1; }
s=$(field simSeconds "$result") m=$(field mileage "$result") rel=$(field relocations "$result")
n=${#rss[@]}
awk -v s="$s" -v m="$m" -v rel="$rel" -v n="$n" -v first="${rss[0]:-0}" -v mid="${rss[$((n / 2))]:-0}" \
    -v last="${rss[$((n > 0 ? n - 1 : 0))]:-0}" 'BEGIN {
    km = m / 1000; printf "summary: %.1f km in %.1f simulated h, average %.1f km/h, %d relocations; ", km, s / 3600,
    (s > 0 ? km / (s / 3600) : 0), rel
    printf "VmRSS first/middle/last of %d rows: %.1f / %.1f / %.1f MiB\n", n, first / 1024, mid / 1024, last / 1024 }'
((reached)) && exit 0 || exit 1
