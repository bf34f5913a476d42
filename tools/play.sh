#!/usr/bin/env bash
# play.sh [BUILD_DIR] - starts the game in its window. Where there is no display
# (or the window cannot open) it says so in one line and plays the demo script
# headless instead, writing a picture of each screen into a folder it names.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build = /* ]] || build="$root/$build"
game="$build/tidytot"
if [[ ! -x $game ]]; then
  echo "play: $game is missing (the game did not build)"
  exit 1
fi

# Exit status 3 from the game: no window or GL context could be made.
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  "$game"
  status=$?
  [[ $status -eq 3 ]] || exit $status
  reason="the window cannot open"
else
  reason="no display (\$DISPLAY and \$WAYLAND_DISPLAY are unset)"
fi

demo=""
for candidate in "$root/demo/full_playthrough.txt" "$root/demo/first_steps.txt"; do
  if [[ -f $candidate ]]; then demo=$candidate; break; fi
done
screens="$build/screens"
rm -rf "$screens"
mkdir -p "$screens"
if [[ -n $demo ]]; then
  echo "play: $reason; playing demo/$(basename "$demo") headless, a picture of each screen goes to $screens"
  "$game" --headless --script "$demo" --settings "$screens/settings" --screens "$screens" \
    > "$screens/events.jsonl" 2> "$screens/screens.log"
else
  echo "play: $reason; no demo script yet, running the game headless for 12 s, a picture of each screen goes to $screens"
  "$game" --headless --seconds 12 --settings "$screens/settings" --screens "$screens" \
    > "$screens/events.jsonl" 2> "$screens/screens.log"
fi
status=$?
count=$(find "$screens" -name '*.png' | wc -l)
echo "play: $count screens in $screens (events in events.jsonl)"
exit $status
