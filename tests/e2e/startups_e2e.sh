#!/usr/bin/env bash
# Start-ups in a row under an X server that resets whenever its last client leaves (a plain
# Xvfb, or a bare X server): each run answers the start question, waits for the game window
# and closes it. A mark on the root window, set while the question is up, must still be
# there when the window is: a reset in between (which wipes it) is the moment a server
# refuses the window's connection.
# Usage: startups_e2e.sh [COUNT]
source "$(dirname "$0")/lib.sh"
count=${1:-50}
failures=0

# run_failed RUN WHAT: notes the failure and ends that run's game.
run_failed() {
  if [ -n "$GAME_PID" ]; then
    kill -KILL "$GAME_PID" 2>/dev/null || true  # SDL turns a plain kill into a quit request
    EXIT_STATUS=0
    wait "$GAME_PID" || EXIT_STATUS=$?
    GAME_PID=""
  fi
  echo "run $1: $2 (status $EXIT_STATUS): $(head -c 300 "$WORK/stderr" | tr '\n' ' ')"
  failures=$((failures + 1))
}

start_x 800x600 reset
prepare_run_dir
for run in $(seq "$count"); do
  EXIT_STATUS=""
  start_game
  box=$(find_window "Start FullScreen?") || { run_failed "$run" "no start question"; continue; }
  xprop -root -f KOVA_MARK 32c -set KOVA_MARK "$run"
  "$E2E_TOOLS/sendkey" "$box" Escape
  # Off the server while the game goes from the box to its window: the game's own
  # connections are then the only ones, as on a display with no other client.
  sleep 0.5
  win=$(find_window Kova) || { run_failed "$run" "no game window"; continue; }
  xprop -root KOVA_MARK | grep -q "= $run\$" || { run_failed "$run" "the server reset between the question and the window"; continue; }
  "$E2E_TOOLS/closewindow" "$win"
  for _ in $(seq 200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$GAME_PID" 2>/dev/null && { run_failed "$run" "still running after its window closed"; continue; }
  wait_exit 1
  [ "$EXIT_STATUS" = 0 ] || { GAME_PID=""; run_failed "$run" "exit status $EXIT_STATUS"; }
done
[ "$failures" = 0 ] || fail "$failures of $count start-ups failed"
echo "PASS: $count start-ups"
