#!/usr/bin/env bash
# Builds the file readers' libFuzzer targets with clang and the sanitizers and runs each one
# briefly (FUZZ_SECONDS each, 20 by default). Longer runs are made by hand before a release:
#   FUZZ_SECONDS=600 scripts/run-fuzzers.sh fuzz_texture
# runs one fuzzer for ten minutes. Inputs slower than FUZZ_TIMEOUT seconds (2) count as faults.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-20}
timeout=${FUZZ_TIMEOUT:-2}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKOVA_FUZZ=ON -DKOVA_TESTS=OFF -DKOVA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null
shopt -s nullglob
# The fuzzers work in scratch folders of their own, so every path they are given is absolute.
for fuzzer in "$root"/build-fuzz/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  corpus=$root/build-fuzz/corpus/$name
  mkdir -p "$corpus" "$root/build-fuzz/artifacts"
  seeds=()
  [ -d "fuzz/seeds/${name#fuzz_}" ] && seeds=("$root/fuzz/seeds/${name#fuzz_}")
  echo "fuzzing $name for ${seconds}s"
  display=()  # the texture fuzzer uploads through a real GL context
  if [ "$name" = fuzz_texture ] && ! { [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; }; then
    display=(xvfb-run -a -s "-screen 0 640x480x24")
  fi
  "${display[@]}" "$fuzzer" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" 2>"$root/build-fuzz/$name.log" \
    || { tail -n 40 "$root/build-fuzz/$name.log"; echo "$name found a fault"; exit 1; }
done
