#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (make build-fuzz) for a fixed time,
# all at once, each from its committed seed corpus in tests/fuzz/corpus. New
# inputs go to a scratch folder, so the committed corpus stays as it is.
# Prints one line per target with its executions; exits 1 when any target
# finds a crash, keeping the crashing input under BUILD/fuzz-crashes/.
#
#   bash tools/fuzz.sh build-fuzz 60      # what make test runs
#   make fuzz FUZZ_SECONDS=600            # a longer run
set -euo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
corpus=$root/tests/fuzz/corpus
targets=(plist settings scenario host_calls png wav)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "fuzz: ${#targets[@]} targets side by side for $seconds s each (${targets[*]})"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  (
    cd "$work"
    rc=0
    # One allocation of more than 256 MB is a file the game let run away with it.
    "$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -malloc_limit_mb=256 \
      -print_final_stats=1 -close_fd_mask=3 -artifact_prefix="$work/$target-" \
      "$work/$target" "$corpus/$target" >"$work/$target.log" 2>&1 || rc=$?
    echo "$rc" >"$work/$target.rc"
  ) &
done
# A line every quarter of the run, so that a log shows the step moving.
started=$SECONDS
step=$(( seconds / 4 > 5 ? seconds / 4 : 5 ))
next=$step
while [[ -n $(jobs -rp) ]]; do
  sleep 1
  if (( SECONDS - started >= next && next < seconds )); then
    echo "fuzz: $next of $seconds s"
    next=$(( next + step ))
  fi
done
wait

failed=0
for target in "${targets[@]}"; do
  log=$work/$target.log
  rc=$(cat "$work/$target.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  seeds=$(find "$corpus/$target" -type f | wc -l)
  found=$(find "$work/$target" -type f | wc -l)
  # Coverage (edges) once the seed corpus ran, and at the end.
  start=$(sed -n 's/^#[0-9]*[[:space:]]*INITED cov: \([0-9]*\).*/\1/p' "$log" | tail -1)
  end=$(sed -n 's/^#[0-9]*[[:space:]]*DONE *cov: \([0-9]*\).*/\1/p' "$log" | tail -1)
  if [[ "$rc" == 0 ]]; then
    echo "fuzz $target: ${runs:-?} executions in ${took:-?} s, seed corpus $seeds, $found new inputs," \
      "coverage ${start:-?} -> ${end:-?} edges, no crash"
  else
    failed=1
    mkdir -p "$build/fuzz-crashes"
    cp "$work/$target"-* "$build/fuzz-crashes/" 2>/dev/null || true
    cp "$log" "$build/fuzz-crashes/$target.log"
    echo "fuzz $target: FAILED (status $rc) after ${runs:-?} executions; input kept in $build/fuzz-crashes/"
    tail -40 "$log"
  fi
done
exit "$failed"
