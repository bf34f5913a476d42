#!/usr/bin/env bash
# ndk_build.sh SOURCE_DIR WORK_DIR ARCHIVES_DIR
# The Android build from a fresh tree, with the host compiler standing in for
# the NDK's: a sysroot that holds only the C library, the kernel's headers and
# zlib, the NDK's find rules (ndk_toolchain.cmake), and the pinned third-party
# sources from ARCHIVES_DIR (Debian's, fetched by tools/third-party-sources.sh
# when missing). Builds the engine and ndk_probe on the bundled libraries,
# runs the probe, and checks that it links none of the host's copies.
set -euo pipefail
src=$1 work=$2 archives=$3
jobs=$(nproc)
((jobs > 6)) && jobs=6
fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$work"
if ! bash "$src/tools/third-party-sources.sh" "$archives" >"$work/sources.log" 2>&1; then
  fail "the pinned third-party sources are missing from $archives and could not be fetched:" \
    "$(tail -n 1 "$work/sources.log")"
fi

# The sysroot: links to the host's C library and kernel headers, and a copy of zlib.
sysroot=$work/sysroot
rm -rf "$sysroot" "$work/build"
multiarch=$(cc -print-multiarch)
mkdir -p "$sysroot/usr/include" "$sysroot/usr/lib/$multiarch"
dpkg-query -L libc6-dev linux-libc-dev | grep '^/usr/include/.*\.h$' |
  xargs cp -s --parents -t "$sysroot"
cp /usr/include/zlib.h /usr/include/zconf.h "$sysroot/usr/include/"
cp -L "/usr/lib/$multiarch/libz.a" "/usr/lib/$multiarch/libz.so" \
  "$sysroot/usr/lib/$multiarch/"

if ! cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$src/tests/android/ndk_toolchain.cmake" \
  -DTIDYTOT_SIMULATED_SYSROOT="$sysroot" -DTIDYTOT_THIRD_PARTY_ARCHIVES="$archives" \
  -DCMAKE_PROJECT_TidyTotHome_INCLUDE="$src/tests/android/ndk_probe.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTIDYTOT_WERROR=ON -DTIDYTOT_TESTS=OFF -DTIDYTOT_BENCH=OFF \
  -DTIDYTOT_ASSETS=OFF >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  reason=$(grep -m 1 -o -E 'Could NOT find [^ ]+|tidytot: .*' "$work/configure.log" ||
    grep -m 1 -A 3 'CMake Error' "$work/configure.log" | tr -s ' \n' ' ')
  fail "the simulated Android configure stops: $reason"
fi
if ! cmake --build "$work/build" -j "$jobs" --target tidytot_engine ndk_probe >"$work/build.log" 2>&1; then
  grep -E -m 20 'error|undefined reference' "$work/build.log" || tail -n 30 "$work/build.log"
  fail "the simulated Android build fails (log: $work/build.log)"
fi

probe=$work/build/ndk_probe
"$probe" "$work/probe.zip" || fail "ndk_probe failed"
host_copies=$(readelf -d "$probe" | grep NEEDED | grep -E 'png|pugixml|deflate|libzip' || true)
[[ -z "$host_copies" ]] || fail "ndk_probe links the host's libraries: $host_copies"
echo "OK the Android configure and build pass on the pinned sources"
