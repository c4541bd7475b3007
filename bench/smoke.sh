#!/usr/bin/env bash
# smoke.sh -- runs every benchmark program of a build for a moment and fails when one exits
# non-zero, reports a case in error or has a game file refused, so a change that breaks a
# benchmark run by hand shows in the test suite.
#   bench/smoke.sh BENCH_DIR REALDATA_DIR [IRR_SCENE]
set -uo pipefail
bench=$(cd "${1:?usage: smoke.sh BENCH_DIR REALDATA_DIR [IRR_SCENE]}" && pwd)
realdata=${2:?usage: smoke.sh BENCH_DIR REALDATA_DIR [IRR_SCENE]}
peer=${3:-}
if [ ! -d "$realdata" ]; then
  echo "SKIP: no real editor files at $realdata"
  exit 77
fi
realdata=$(cd "$realdata" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failed=0
# check NAME COMMAND...: runs the command with a time limit; its output is shown when it fails.
check() {
  local name=$1
  shift
  local start=$SECONDS
  timeout 60 "$@" >"$work/$name.out" 2>&1
  local rc=$?
  local why=""
  if [ $rc -ne 0 ]; then
    why="exit status $rc"
  elif grep -q "ERROR OCCURRED" "$work/$name.out"; then
    why="a case in error"
  elif grep -q "^kova: " "$work/$name.out"; then
    why="a file refused"
  fi
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    sed 's/^/    /' "$work/$name.out" | tail -40
    failed=1
  else
    echo "ok   $name ($((SECONDS - start)) s)"
  fi
}

quick=(--benchmark_min_time=0.01)
# The real city map and a small generated one; the larger generated maps take seconds to write.
check dmf_bench "$bench/dmf_bench" "${quick[@]}" '--benchmark_filter=/(0|25)(/|$)'
check effects_bench "$bench/effects_bench" "${quick[@]}"
check font_bench "$bench/font_bench" "${quick[@]}"
check model_bench "$bench/model_bench" "${quick[@]}"
check physics_bench "$bench/physics_bench" "${quick[@]}"
check picture_bench "$bench/picture_bench" "${quick[@]}"
check frame_bench "$bench/frame_bench" 5
check scene_bench_run "$bench/scene_bench" run "$realdata/dmf/world1_1.dmf" "$realdata/ms3d/wr_zombie.ms3d" 2 0.2 \
  "$work/scene.txt"
if [ -n "$peer" ]; then
  check irr_scene "$peer" "$work/scene.txt" 0.2
fi
exit $failed
