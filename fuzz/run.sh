#!/usr/bin/env bash
# Runs every fuzz target at once, each for SECONDS (60 unless given) under the sanitizers of
# the fuzz preset, starting from its seeds and the test fixtures. New inputs and any crash
# go to WORK (a scratch directory unless given), never into the repository. Fails when a
# target finds a crash, a leak or a broken invariant.
#
#   cmake --workflow ... or: cmake --preset fuzz && cmake --build --preset fuzz
#   fuzz/run.sh build/fuzz [SECONDS] [WORK]
set -euo pipefail

build=$(realpath "$1")
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../tests/data
work=${3:-$(mktemp -d)}
mkdir -p "$work"

declare -A max_len=([pcx_reader]=4096 [convert]=16384 [args]=1024 [g4]=16384 [filter]=8192
  [dcx]=16384 [pdf]=16384)
declare -A dict=([pcx_reader]=convert [convert]=convert [args]=args [g4]=convert [filter]=filter
  [dcx]=dcx [pdf]=dcx)
targets=(pcx_reader convert args g4 dcx pdf)
# The filter's target exists when the build found libcups.
[[ -x $build/fuzz/fuzz_filter ]] && targets+=(filter)
extra=()
[[ -d $fixtures ]] && extra+=("$fixtures")
# Leaks inside libcups (the filter's target reads PPDs with it) are the library's, not ours.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus"
  # The first corpus directory takes the new inputs; the others are only read.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -dict="$here/${dict[$target]}.dict" -print_final_stats=1 \
    -artifact_prefix="$work/$target/" \
    "$work/$target/corpus" "$here/seeds/$target" "${extra[@]}" >"$work/$target/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!pids[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -E '^#[0-9]+.*DONE' "$work/$target/log" | tail -1)"
  else
    echo "fuzz_$target failed; its log and the input that broke it are in $work/$target" >&2
    tail -n 60 "$work/$target/log" >&2
    failed=1
  fi
done
exit $failed
