#!/usr/bin/env bash
# tools/configure.sh DIR ARGS... - configures the build folder DIR with CMake,
# quietly: the log goes to DIR.configure.log and only a failure is shown (the
# one line that names a missing library, or else the whole log). A folder
# already configured with the same arguments is left alone: its build tool
# configures again by itself when a CMakeLists.txt changes. A new folder is
# made for Ninja where it is installed; one made before keeps its generator.
# A compiler cache (ccache) is used where one is installed.
set -euo pipefail
dir=$1
shift
args=("$@")
if command -v ccache > /dev/null; then
  args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
stamp=$dir/.configured-with
wanted=$(printf '%s\n' "${args[@]}")
if [[ -f $dir/CMakeCache.txt && -f $stamp && $(cat "$stamp") == "$wanted" ]]; then
  exit 0
fi
generator=()
if [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja > /dev/null; then
  generator=(-G Ninja)
fi
log=$dir.configure.log
if ! cmake -S . -B "$dir" "${generator[@]}" "${args[@]}" > "$log" 2>&1; then
  grep '^tidytot: ' "$log" || cat "$log"
  exit 1
fi
printf '%s\n' "$wanted" > "$stamp"
