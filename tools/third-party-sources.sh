#!/usr/bin/env bash
# tools/third-party-sources.sh DIR
# Puts Debian's source archives of the libraries an Android build compiles
# (libpng, pugixml, libdeflate, libzip) into DIR, for
# -DTIDYTOT_THIRD_PARTY_ARCHIVES=DIR: their .orig tarballs are the upstream
# archives cmake/ThirdParty.cmake pins, which checks their SHA-256. When apt has
# no source index, adds a deb-src entry beside the system's deb entries and
# updates (as root, or through sudo). Quick and silent when DIR holds them all.
set -euo pipefail
dir=${1:?usage: tools/third-party-sources.sh DIR}
packages=(libpng1.6 pugixml libdeflate libzip)

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    compgen -G "$dir/${p}_*.orig.tar.*" >/dev/null || echo "$p"
  done
}

as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif [[ -t 0 ]]; then
    sudo "$@"
  else
    sudo -n "$@"
  fi
}

# The deb entries of this release, turned into deb-src entries: deb822 stanzas
# (*.sources) and one-line entries (*.list) are written to files of their kind.
add_source_entries() {
  local codename apt=/etc/apt
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local stanzas lines
  stanzas=$(awk -v suite="$codename" '
    BEGIN { RS = ""; ORS = "\n\n" }
    /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && $0 ~ ("Suites:[^\n]*" suite) {
      sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print
    }' "$apt"/sources.list.d/*.sources 2>/dev/null || true)
  lines=$({ cat "$apt"/sources.list "$apt"/sources.list.d/*.list 2>/dev/null || true; } |
    sed -n -E "s/^[[:space:]]*deb[[:space:]](.*[[:space:]]$codename[[:space:]].*)/deb-src \1/p")
  if [[ -z "$stanzas$lines" ]]; then
    echo "third-party-sources: no Debian deb entry for $codename in $apt to add deb-src from" >&2
    return 1
  fi
  if [[ -n "$stanzas" ]]; then
    printf '%s\n' "$stanzas" | as_root tee "$apt/sources.list.d/tidytot-src.sources" >/dev/null
  fi
  if [[ -n "$lines" ]]; then
    printf '%s\n' "$lines" | as_root tee "$apt/sources.list.d/tidytot-src.list" >/dev/null
  fi
}

mapfile -t missing < <(missing_packages)
[[ ${#missing[@]} -eq 0 ]] && exit 0

mkdir -p "$dir"
if ! apt-cache showsrc "${missing[0]}" 2>/dev/null | grep -q '^Package:'; then
  if ! grep -Eqs '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list \
    /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    echo "third-party-sources: adding deb-src entries"
    add_source_entries
  fi
  as_root apt-get update -q
fi
echo "third-party-sources: fetching ${missing[*]} into $dir"
(cd "$dir" && apt-get source --download-only -q "${missing[@]}")

mapfile -t missing < <(missing_packages)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "third-party-sources: could not fetch the Debian sources of ${missing[*]} into $dir" >&2
  exit 1
fi
