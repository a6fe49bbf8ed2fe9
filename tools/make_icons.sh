#!/usr/bin/env bash
# Renders the program's tool and menu icons listed in tools/icons/icons.txt into src/
# (committed; run only to change them). Needs the Oxygen icon theme and rsvg-convert:
#   apt-get install oxygen-icon-theme librsvg2-bin
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
theme=/usr/share/icons/oxygen/base/32x32
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
[ -d "$theme" ] || { echo "$theme missing (apt-get install oxygen-icon-theme)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC "$root/tools/make_icons.cpp" -o "$tmp/make_icons" $(pkg-config --cflags --libs Qt6Gui)

# The PNG of one source at a size: an SVG of tools/icons rendered, or a theme icon.
render() {
  local source=$1 size=$2 out=$3
  case "$source" in
    svg:*) rsvg-convert -w "$size" -h "$size" "$root/tools/icons/${source#svg:}.svg" -o "$out" ;;
    oxygen:*) cp "$theme/${source#oxygen:}.png" "$out" ;;
    *) echo "unknown source $source" >&2; return 1 ;;
  esac
}

n=0
while read -r file source badge; do
  case "$file" in ''|'#'*) continue ;; esac
  size=32
  [ "$(basename "$file")" = karta.png ] && size=48
  render "$source" "$size" "$tmp/base.png"
  args=("$root/src/$file" "$size" "$tmp/base.png")
  if [ -n "${badge:-}" ]; then
    render "$badge" 32 "$tmp/badge.png"
    args+=("$tmp/badge.png")
  fi
  QT_QPA_PLATFORM=offscreen "$tmp/make_icons" "${args[@]}"
  n=$((n + 1))
done < "$root/tools/icons/icons.txt"
echo "$n icons written"
