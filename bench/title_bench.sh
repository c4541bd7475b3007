#!/usr/bin/env bash
# Title screen figures of the real program under Xvfb and Mesa's software renderer: time
# from the answered start question to the first title frame, and title frames per second
# at 800 x 600. Run from the build folder: bash ../bench/title_bench.sh
here=$(cd "$(dirname "$0")" && pwd)
export E2E_GAME=${E2E_GAME:-$PWD/src/kova} E2E_DATA=${E2E_DATA:-$PWD/data} E2E_TOOLS=${E2E_TOOLS:-$PWD/tests/e2e}
export SDL_AUDIODRIVER=dummy
source "$here/../tests/e2e/lib.sh"
seconds=${BENCH_SECONDS:-5}

start_x 800x600
prepare_run_dir
# Unbuffered, so the first title frame's trace is seen when it is printed.
start_game stdbuf -o0
box=$(find_window "Start FullScreen?") || fail "no start question"
xdotool mousemove --window "$box" 10 10
answered=$(date +%s.%N)
xdotool key --window "$box" Escape
for _ in $(seq 2000); do [ -s "$WORK/stdout" ] && break; sleep 0.005; done
first=$(date +%s.%N)
win=$(find_window Kova) || fail "no game window"
sleep 1
before=$(tr '\r' '\n' <"$WORK/stdout" | grep -c .)
sleep "$seconds"
after=$(tr '\r' '\n' <"$WORK/stdout" | grep -c .)
press "$win" Escape
wait_exit 10
# The title sleeps 300 ms before its first frame, by design.
echo "start question answered -> first title frame: $(awk -v a="$answered" -v b="$first" 'BEGIN { printf "%d", (b - a) * 1000 }') ms (includes the 300 ms pause)"
echo "title frames per second at 800x600: $(( (after - before) / seconds ))"
