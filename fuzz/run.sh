#!/usr/bin/env bash
# Builds every fuzz target (fuzz_*.cpp) with clang, libFuzzer and the address and undefined
# behaviour sanitizers, then runs the targets side by side for SECONDS seconds each (default 3).
# Exits non-zero when a target crashes; the crashing input is kept in the build's artifacts/.
#   fuzz/run.sh [SECONDS] [TARGET...]      (TARGET: fuzz_nrbf etc.; default: all of them)
# KESTREL_FUZZ_BUILD names another build folder (a long run beside the suite's short ones).
set -euo pipefail
seconds="${1:-3}"
[[ $# -gt 0 ]] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]]; then
  echo "fuzz: SECONDS must be a whole number above 0, not '$seconds'" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
build="${KESTREL_FUZZ_BUILD:-$here/build}"
fixtures="$here/../tests/fixtures"
jobs="$(nproc 2>/dev/null || echo 2)"

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None >/dev/null
fi
cmake --build "$build" --parallel "$jobs" >/dev/null

all=()
for exe in "$build"/fuzz_*; do
  [[ -x "$exe" && -f "$exe" ]] && all+=("$(basename "$exe")")
done
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=("${all[@]}")
for target in "${targets[@]}"; do
  if [[ ! " ${all[*]} " =~ " $target " ]]; then
    echo "fuzz: no target '$target' (one of: ${all[*]})" >&2
    exit 2
  fi
done

# Seeds made at run time from the test fixtures: the legacy payloads as they are, and sealed in
# the container for the raw-file decoder (its keys are the build's, so the sealed copies are not
# kept); the documents beside them and in corpus/ for the JSON readers.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_nrbf,fuzz_profile_payload,fuzz_profile_decode,fuzz_json_document}
seal() { "$build/make_container" "$1" "$seeds/fuzz_profile_decode/$(basename "$1").kestrelsav"; }
if [[ -d "$fixtures/legacy" ]]; then
  for f in "$fixtures"/legacy/*.nrbf "$fixtures"/legacy/*.bin; do
    [[ -f "$f" ]] || continue
    cp "$f" "$seeds/fuzz_nrbf/"
    cp "$f" "$seeds/fuzz_profile_payload/"
    seal "$f"
  done
  for f in "$fixtures"/legacy/*.json; do
    [[ -f "$f" ]] && cp "$f" "$seeds/fuzz_json_document/"
  done
fi
for f in "$here"/corpus/fuzz_json_document/*; do
  [[ -f "$f" ]] || continue
  cp "$f" "$seeds/fuzz_profile_payload/"
  seal "$f"
done

# One libFuzzer process per target, all at once; each writes its own log.
declare -A pids
for target in "${targets[@]}"; do
  work="$build/corpus/$target"   # grows from run to run; the seed folders stay untouched
  mkdir -p "$work" "$build/artifacts"
  dirs=("$work")
  for d in "$here/corpus/$target" "$seeds/$target"; do
    [[ -d "$d" ]] && dirs+=("$d")
  done
  dict=()
  case "$target" in
    fuzz_json_document|fuzz_profile_payload) dict=(-dict="$here/profile_document.dict") ;;
  esac
  # Profiles are a few kilobytes; 16 KiB leaves room for larger structure without slowing runs.
  "$build/$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${dict[@]}" "${dirs[@]}" \
    >"$build/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=()
for target in "${targets[@]}"; do
  log="$build/$target.log"
  if wait "${pids[$target]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
    echo "fuzz: $target ok ($runs executions in ${seconds} s)"
  else
    echo "fuzz: $target FAILED (log: $log)" >&2
    tail -n 40 "$log" >&2
    failed+=("$target")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: crashes in ${failed[*]}" >&2
  exit 1
fi
