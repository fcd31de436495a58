#!/usr/bin/env bash
# The four figures of the game's speed and size in one go, printed as one table, so that a change
# can be seen before and after (run it on both builds, alternately when the machine is shared):
#
#   simulation   drive_bench --sound Run10km on one core: simulated seconds per wall second (median)
#   frames       frame_bench at 1280x720, shadows and anti-aliasing on, HUD drawn: on 2 cores and on all
#   memory       peak resident memory (VmHWM) at the drawn title, in a drawn drive and a headless drive
#   launch       exec to the first frame on screen whose main menu takes input, warm and cold shader cache
#
# Drawn runs open the game's window on SDL's offscreen video driver (no display needed) and use the
# machine's sound as a player's run does (none here: the game then runs silent).
#
#   scripts/bench.sh [--build DIR] [--runs N] [--frames N] [--sim-core C] [--quick]
#
# --runs: launches per shader-cache state (default 5) and drive_bench runs (default 3), both N when
# given; --frames: timed frames per frame_bench run (default 900); --sim-core: the core of the
# one-core figures (default the last); --quick: 3 launches, 1 drive_bench run, 300 frames.
# Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
runs=5
simRuns=3
frames=900
cores=$(nproc)
simCore=$((cores - 1))
while (($#)); do
    case "$1" in
        --build) build=${2:?--build needs a directory}; shift 2 ;;
        --runs) runs=${2:?--runs needs a number}; simRuns=$runs; shift 2 ;;
        --frames) frames=${2:?--frames needs a number}; shift 2 ;;
        --sim-core) simCore=${2:?--sim-core needs a core}; shift 2 ;;
        --quick) runs=3; simRuns=1; frames=300; shift ;;
        -h|--help) awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0"; exit 0 ;;
        *) echo "bench.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
done
for n in "$runs" "$frames" "$simCore"; do
    [[ $n =~ ^[0-9]+$ ]] || { echo "bench.sh: '$n' is not a number" >&2; exit 2; }
done
((runs > 0 && frames > 0)) || { echo "bench.sh: --runs and --frames must be positive" >&2; exit 2; }

game=$build/src/kestrel
for b in "$game" "$build/bench/drive_bench" "$build/bench/frame_bench"; do
    [[ -x $b ]] || { echo "bench.sh: $b is missing (build first: scripts/build.sh)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/kestrel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen
echo "5 quit" >"$work/title.script"

median() { sort -g | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print "n/a"}'; }
fail() { echo "bench.sh: $*" >&2; exit 1; }

# Peak resident memory of one run of the game, in MiB: KESTREL_PROBE=memory prints it at the end
# (a drive cut short by --max-seconds exits 1, as unfinished drives do: the figure still counts).
memory() {
    local log=$work/memory.log
    KESTREL_PROBE=memory "$game" "$@" >/dev/null 2>"$log" || true
    local kib
    kib=$(sed -n 's/^probe: vmhwm-kib \([0-9]*\)$/\1/p' "$log" | tail -1)
    [[ -n $kib ]] || { cat "$log" >&2; fail "no memory figure from: kestrel $*"; }
    awk -v k="$kib" 'BEGIN {printf "%.1f", k / 1024}'
}

# Milliseconds from exec to the interactive title, with the Mesa shader cache in $1.
launch() {
    local log=$work/launch.log
    (
        export KESTREL_PROBE=launch MESA_SHADER_CACHE_DIR=$1 KESTREL_EXEC_TIME=$EPOCHREALTIME
        exec "$game" --data-dir "$work/launch-data"
    ) >/dev/null 2>"$log" || true
    local ms
    ms=$(sed -n 's/^probe: launch-ms \([0-9.]*\) .*$/\1/p' "$log")
    [[ -n $ms ]] || { cat "$log" >&2; fail "no launch figure"; }
    echo "$ms"
}

fps() {  # frame_bench's frame rate over its timed frames
    local out
    out=$("$@" --no-window --frames "$frames") || fail "frame_bench failed: $*"
    sed -n 's/^egl .* fps=\([0-9.]*\) .*$/\1/p' <<<"$out"
}

echo "bench.sh: $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg); simulation on core $simCore" >&2

echo "bench.sh: launch ($runs runs each, cold and warm alternated)" >&2
launch "$work/warm-cache" >/dev/null  # fills the warm cache and the profile
cold=() warm=()
for ((r = 0; r < runs; ++r)); do
    cold+=("$(launch "$work/cold-cache-$r")")
    warm+=("$(launch "$work/warm-cache")")
done
launchWarm=$(printf '%s\n' "${warm[@]}" | median)
launchCold=$(printf '%s\n' "${cold[@]}" | median)

echo "bench.sh: memory" >&2
memTitle=$(memory --data-dir "$work/title-data" --input-script "$work/title.script")
memDrive=$(memory --autopilot Run5km --max-seconds 40 --data-dir "$work/drive-data")
memHeadless=$(memory --headless --autopilot Run10km --data-dir "$work/headless-data")

echo "bench.sh: simulation ($simRuns runs)" >&2
simOut=$(taskset -c "$simCore" "$build/bench/drive_bench" --sound Run10km "$simRuns") || fail "drive_bench failed"
sim=$(sed -n 's/^median sim_s_per_wall_s=\([0-9.]*\) .*$/\1/p' <<<"$simOut")

echo "bench.sh: frames ($frames frames, 2 cores, then all $cores)" >&2
fps2=$(fps taskset -c 0,1 "$build/bench/frame_bench")
fpsAll=$(fps "$build/bench/frame_bench")

row() { printf '| %-72s | %14s | %8s |\n' "$1" "$2" "$3"; }
echo
row "figure ($cores-core machine, Mesa llvmpipe, 1280x720)" "value" "target"
row "------------------------------------------------------------------------" "--------------" "--------"
row "simulation, 1 core: drive_bench --sound Run10km (median of $simRuns)" "${sim:-n/a} sim s/s" ">= 300"
row "frame rate, 2 cores: frame_bench, shadows, anti-aliasing, HUD" "${fps2:-n/a} fps" ">= 30"
row "frame rate, all $cores cores: the same" "${fpsAll:-n/a} fps" ">= 90"
row "peak resident memory, drawn title (5 s)" "$memTitle MiB" "<= 110"
row "peak resident memory, drawn drive (Run5km, first 40 s)" "$memDrive MiB" "<= 110"
row "peak resident memory, headless drive (Run10km)" "$memHeadless MiB" "<= 60"
row "launch to an interactive drawn title, warm shader cache (median of $runs)" "$launchWarm ms" "<= 250"
row "launch to an interactive drawn title, cold shader cache (median of $runs)" "$launchCold ms" "<= 500"
