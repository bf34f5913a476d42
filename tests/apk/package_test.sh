#!/usr/bin/env bash
# package_test.sh - the game read from an application package, end to end.
#
#   package_test.sh pack ASSETS MANIFEST OUT
#       packs ASSETS into OUT/game.apk as the Android packager does (aapt2:
#       pictures and sounds stored, the rest deflated; zipalign), and writes the
#       broken ones beside it: truncated.apk (its first half), foreign.apk (a
#       picture, not a zip) and no-assets.apk (a package without assets/)
#   package_test.sh same-screens GAME SCREENS PACKAGE WORK SCRIPT...
#       plays each script headless from the build's folder and from PACKAGE
#       (with no folder to fall back on) and requires the same pixels on every
#       screen, the same events, and every asset read from the package
#   package_test.sh broken GAME SCREENS PACKAGE WORK
#       launches from PACKAGE: exits 0, says once that the package cannot be
#       read, and draws the placeholders
set -euo pipefail
mode=$1
shift
fail() {
  echo "package_test: $*" >&2
  exit 1
}

case $mode in
pack)
  assets=$1 manifest=$2 out=$3
  mkdir -p "$out"
  rm -f "$out"/*.apk
  framework=/usr/share/android-framework-res/framework-res.apk
  aapt2 link --manifest "$manifest" -I "$framework" -A "$assets" -o "$out/unaligned.apk"
  zipalign -f 4 "$out/unaligned.apk" "$out/game.apk"
  aapt2 link --manifest "$manifest" -I "$framework" -o "$out/no-assets.apk"
  size=$(stat -c %s "$out/game.apk")
  head -c $((size / 2)) "$out/game.apk" > "$out/truncated.apk"
  cp "$assets/tidytot-icon.png" "$out/foreign.apk"
  rm -f "$out/unaligned.apk"
  # Both kinds of entry, or the test proves less than it claims.
  listing=$(unzip -v "$out/game.apk")
  grep -q ' Stored .* assets/' <<< "$listing" || fail "no stored asset in game.apk"
  grep -q ' Defl:. .* assets/' <<< "$listing" || fail "no deflated asset in game.apk"
  ;;

same-screens)
  game=$1 screens=$2 package=$3 work=$4
  shift 4
  rm -rf "$work"
  mkdir -p "$work"
  for script in "$@"; do
    name=$(basename "$script" .txt)
    for source in folder package; do
      args=()
      env=()
      if [[ $source == package ]]; then
        args=(--apk "$package")
        env=(TIDYTOT_GENERATED_ASSETS="$work/no-such-folder")
      fi
      status=0
      env "${env[@]}" "$game" --headless --script "$script" --settings "$work/$name.$source.settings" \
        --screens "$work/$name.$source" "${args[@]}" \
        > "$work/$name.$source.jsonl" 2> "$work/$name.$source.stderr" || status=$?
      [[ $status -eq 0 ]] || fail "$name from the $source: exit status $status (see $work)"
    done
    grep -q "assets read from the package $package" "$work/$name.package.jsonl" ||
      fail "$name: the package was not read"
    if grep -E 'missing image|missing sound|cannot|placeholder' "$work/$name.package.jsonl"; then
      fail "$name: an asset was not found in the package"
    fi
    # The same game: every event but the package's own line.
    diff <(grep -v 'assets read from the package' "$work/$name.folder.jsonl") \
      <(grep -v 'assets read from the package' "$work/$name.package.jsonl") > /dev/null ||
      fail "$name: the events differ between the folder and the package"
    "$screens" same "$work/$name.folder" "$work/$name.package" ||
      fail "$name: the screens differ between the folder and the package"
  done
  ;;

broken)
  game=$1 screens=$2 package=$3 work=$4
  rm -rf "$work"
  mkdir -p "$work"
  status=0
  TIDYTOT_GENERATED_ASSETS="$work/no-such-folder" "$game" --headless --apk "$package" \
    --seconds 3 --screenshot-at 2.9 "$work/title.png" --settings "$work/settings" \
    > "$work/events.jsonl" 2> "$work/stderr" || status=$?
  [[ $status -eq 0 ]] || fail "exit status $status: $(cat "$work/stderr")"
  said=$(grep -c "cannot read the package $package" "$work/events.jsonl" || true)
  [[ $said -eq 1 ]] || fail "the package's fault was said $said times, not once"
  grep "cannot read the package" "$work/events.jsonl"
  grep -q 'missing image' "$work/events.jsonl" || fail "no picture was missing"
  "$screens" placeholders "$work/title.png" || fail "the title shows no placeholder"
  ;;

*)
  fail "unknown mode $mode"
  ;;
esac
