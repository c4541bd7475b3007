#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs the whole test suite, under a
# virtual X server when no display is present.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/run-fuzzers.sh
cd build
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  ctest --output-on-failure -j"$(nproc)"
else
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure -j"$(nproc)"
fi
