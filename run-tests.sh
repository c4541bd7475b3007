#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs the whole test suite, under a
# virtual X server when no display is present.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/run-fuzzers.sh
cd build
# The end-to-end tests judge screenshots of a real window: on a busy or small machine a frame
# can come late, so a failed test gets one more run, and both runs are in the output.
ctest_args=(--output-on-failure -j"$(nproc)" --repeat until-pass:2)
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ctest "${ctest_args[@]}"
else
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest "${ctest_args[@]}"
fi
