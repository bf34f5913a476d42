#!/usr/bin/env bash
# Runs every benchmark program of a build and prints its figures. The render
# benchmark opens windows: without a display it runs under xvfb-run when that
# is installed (otherwise it starts an Xvfb of its own if it can).
set -uo pipefail
build=${1:-build}
shopt -s nullglob
status=0
for b in "$build"/bench/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  name=$(basename "$b")
  echo "== $name"
  run=("$b")
  [[ $name == render_bench ]] || run+=(--benchmark_counters_tabular=true)
  if [[ $name == render_bench && -z ${DISPLAY:-} ]] && command -v xvfb-run > /dev/null; then
    run=(xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}")
  fi
  "${run[@]}" || { echo "$name failed"; status=1; }
done
exit $status
