#!/usr/bin/env bash
# scene_compare.sh -- the game's frame rate against the Irrlicht peer on the same scenes: each
# real map with 20 standing copies of a real skinned model, runs interleaved, both programs
# pinned to the same cores. Prints per map the game / peer ratio (min / median / max over the
# pairs). Given a second build folder, runs that build's scene in each pair as well, so a
# change is measured before and after side by side.
#   bench/scene_compare.sh BUILD [BASE_BUILD]
# Settings from the environment: PAIRS (3), SECONDS_PER_RUN (5), CORES (0-7), COPIES (20).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: scene_compare.sh BUILD [BASE_BUILD]}" && pwd)
base=${2:+$(cd "$2" && pwd)}
pairs=${PAIRS:-3}
seconds=${SECONDS_PER_RUN:-5}
cores=${CORES:-0-7}
copies=${COPIES:-20}
realdata=$(cd "$here/../../shared/realdata" && pwd)
model=$realdata/ms3d/wr_zombie.ms3d

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi

# The peer is built only where Irrlicht is installed: install it and build it when missing.
if [ ! -x "$build/bench/irr_scene" ]; then
  if ! dpkg-query -W -f='${Status}' libirrlicht-dev 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y libirrlicht-dev
  fi
  cmake "$build" >/dev/null
  cmake --build "$build" --target irr_scene scene_bench
fi

for side in "$build" ${base:+"$base"}; do
  [ -x "$side/bench/scene_bench" ] || { echo "no bench/scene_bench in $side" >&2; exit 2; }
done

# The software renderer draws with as many threads as the pinned cores.
LP_NUM_THREADS=$(taskset -c "$cores" nproc)
export LP_NUM_THREADS
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# frames/s of one run; its whole line goes to $tmp/last.
game_rate() {
  taskset -c "$cores" "$1/bench/scene_bench" run "$2" "$model" "$copies" "$seconds" "$tmp/scene.txt" \
    2>/dev/null | grep -o 'frames/s .*' | tee "$tmp/last" | awk '{print $2}'
}
peer_rate() {
  taskset -c "$cores" "$build/bench/irr_scene" "$tmp/scene.txt" "$seconds" 2>/dev/null | grep '^frames/s' |
    tee "$tmp/last" | awk '{print $2}'
}
spread() {  # min / median / max of the numbers on standard input
  sort -g | awk '{v[NR] = $1} END {printf "%.2f / %.2f / %.2f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}

echo "cores $cores ($LP_NUM_THREADS), $copies copies of $(basename "$model"), $pairs pairs of $seconds s"
for map in ri7_testmap world1_1; do
  file=$realdata/dmf/$map.dmf
  : >"$tmp/ratio"
  : >"$tmp/base_ratio"
  for ((p = 1; p <= pairs; ++p)); do
    game=$(game_rate "$build" "$file")
    echo "  $map game:  $(cat "$tmp/last")"
    if [ -n "$base" ]; then
      before=$(game_rate "$base" "$file")
      echo "  $map base:  $(cat "$tmp/last")"
    fi
    peer=$(peer_rate)
    echo "  $map peer:  $(cat "$tmp/last")"
    awk -v a="$game" -v b="$peer" 'BEGIN {print a / b}' >>"$tmp/ratio"
    [ -z "$base" ] || awk -v a="$before" -v b="$peer" 'BEGIN {print a / b}' >>"$tmp/base_ratio"
  done
  echo "$map: game / peer $(spread <"$tmp/ratio")"
  [ -z "$base" ] || echo "$map: base / peer $(spread <"$tmp/base_ratio")"
done
