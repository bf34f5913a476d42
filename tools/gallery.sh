#!/usr/bin/env bash
# gallery.sh [BUILD_DIR [OUT_DIR]] - plays demo/full_playthrough.txt headless
# with the renderer and writes a picture of each of its marked moments into
# OUT_DIR (default docs/screens), named as marked, plus OUT_DIR/contact-sheet.png.
#
# The demo script stays a plain logic-only scenario: a line "# screen: NAME" is
# a comment to the runner. Here each one becomes `screenshot OUT_DIR/NAME.png`
# in a copy of the script, so the pictures are taken at exactly those moments.
# Exits non-zero when the game, the renderer or a picture fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
out=${2:-$root/docs/screens}
[[ $build = /* ]] || build="$root/$build"
[[ $out = /* ]] || out="$PWD/$out"
game="$build/tidytot"
sheet="$build/tools/screens/screen_sheet"
script="$root/demo/full_playthrough.txt"
for tool in "$game" "$sheet"; do
  if [[ ! -x $tool ]]; then
    echo "gallery: $tool is missing (build first: cmake --build $build)" >&2
    exit 1
  fi
done
if [[ $out == *'"'* || $out == *'#'* ]]; then
  echo "gallery: the output folder's name may not hold a quote or a #: $out" >&2
  exit 1
fi

mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Marker names are plain words: letters, digits and dashes.
sed -E "s|^# screen: ([A-Za-z0-9-]+)[[:space:]]*\$|screenshot \"$out/\\1.png\"|" "$script" \
  > "$work/playthrough.txt"
marked=$(grep -c '^screenshot ' "$work/playthrough.txt" || true)

status=0
"$game" --headless --script "$work/playthrough.txt" --settings "$work/settings" \
  > "$work/events.jsonl" 2> "$work/stderr" || status=$?
if [[ $status -ne 0 ]]; then
  echo "gallery: the playthrough failed (exit status $status)" >&2
  grep -E '"ev":"(fail|error)"' "$work/events.jsonl" >&2 || true
  cat "$work/stderr" >&2
  exit 1
fi

shots=()
while IFS= read -r file; do shots+=("$file"); done < <(find "$out" -maxdepth 1 -name '[0-9]*.png' | sort)
"$sheet" sheet "$out/contact-sheet.png" "${shots[@]}"
echo "gallery: ${#shots[@]} of $marked marked screens in $out"
[[ ${#shots[@]} -eq $marked ]]
