#!/usr/bin/env bash
# Builds every fuzz target (fuzz_*.cpp) with clang, libFuzzer and the address and undefined
# behaviour sanitizers, then runs each for SECONDS seconds (default 3). Exits non-zero when a
# target crashes; the crashing input is kept in fuzz/build/artifacts/.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
seconds="${1:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build"
fixtures="$here/../tests/fixtures"
jobs="$(nproc 2>/dev/null || echo 2)"

if [[ ! -f "$build/build.ninja" ]]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None >/dev/null
fi
cmake --build "$build" --parallel "$jobs" >/dev/null

# Seeds made at run time from the test fixtures: the legacy payloads as they are, and sealed in
# the container for the raw-file decoder (its keys are the build's, so the sealed copies are not kept).
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_nrbf,fuzz_profile_payload,fuzz_profile_decode}
if [[ -d "$fixtures/legacy" ]]; then
  for f in "$fixtures"/legacy/*.nrbf "$fixtures"/legacy/*.bin; do
    [[ -f "$f" ]] || continue
    name="$(basename "$f")"
    cp "$f" "$seeds/fuzz_nrbf/$name"
    cp "$f" "$seeds/fuzz_profile_payload/$name"
    "$build/make_container" "$f" "$seeds/fuzz_profile_decode/$name.kestrelsav"
  done
fi
for f in "$here"/corpus/fuzz_json_document/*; do
  [[ -f "$f" ]] || continue
  cp "$f" "$seeds/fuzz_profile_payload/"
  "$build/make_container" "$f" "$seeds/fuzz_profile_decode/$(basename "$f").kestrelsav"
done

failed=()
for exe in "$build"/fuzz_*; do
  [[ -x "$exe" && -f "$exe" ]] || continue
  target="$(basename "$exe")"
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
  log="$build/$target.log"
  # Profiles are a few kilobytes; 16 KiB leaves room for larger structure without slowing runs.
  if "$exe" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "${dict[@]}" "${dirs[@]}" >"$log" 2>&1; then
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
