#!/usr/bin/env bash
# picture_compare.sh -- whether two builds draw the same pictures: each build's scene_bench
# takes its frozen pictures of the three demo levels and of the city map with 20 standing
# models, and every picture is compared pixel by pixel. Exits nonzero on any difference.
#   bench/picture_compare.sh BUILD BASE_BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: picture_compare.sh BUILD BASE_BUILD}" && pwd)
base=$(cd "${2:?usage: picture_compare.sh BUILD BASE_BUILD}" && pwd)
realdata=$(cd "$here/../../shared/realdata" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
for side in "$build" "$base"; do
  [ -x "$side/bench/scene_bench" ] || { echo "no bench/scene_bench in $side" >&2; exit 2; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for side in build base; do
  "${!side}/bench/scene_bench" shots "$tmp/$side" "$realdata/dmf/world1_1.dmf" "$realdata/ms3d/wr_zombie.ms3d" \
    >"$tmp/$side.log" 2>&1
done
status=0
count=0
for picture in "$tmp"/base/*.ppm; do
  name=$(basename "$picture")
  count=$((count + 1))
  if [ ! -f "$tmp/build/$name" ]; then
    echo "$name: missing from $build"
    status=1
  elif ! cmp -s "$picture" "$tmp/build/$name"; then
    differing=$(compare -metric AE "$picture" "$tmp/build/$name" null: 2>&1 || true)
    echo "$name: $differing pixels differ"
    status=1
  fi
done
[ "$count" -gt 0 ] || { echo "no pictures taken"; exit 1; }
[ "$status" -ne 0 ] || echo "all $count pictures identical"
exit "$status"
