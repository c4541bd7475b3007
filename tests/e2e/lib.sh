# lib.sh -- helpers for the end-to-end tests: a private X server, the game started in a
# scratch folder over the generated campaign, the start question answered, keys sent,
# screenshots read.
set -euo pipefail

E2E_GAME=${E2E_GAME:?}
E2E_DATA=${E2E_DATA:?}
E2E_TOOLS=${E2E_TOOLS:?}
WORK=$(mktemp -d /tmp/kova-e2e-XXXXXX)
XVFB_PID=""
GAME_PID=""

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "${E2E_KEEP:-0}" = 1 ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$WORK/run/kova.log" ] && { echo "--- kova.log"; cat "$WORK/run/kova.log"; }
  [ -f "$WORK/stderr" ] && { echo "--- stderr"; tail -n 20 "$WORK/stderr"; }
  exit 1
}

# start_x WIDTHxHEIGHT [reset]: a private X server on a free display. It never resets
# between clients unless told "reset" (then it does whenever its last client leaves, as a
# plain Xvfb or a bare X server does).
start_x() {
  local keep=-noreset
  [ "${2:-}" = reset ] && keep=""
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp $keep >"$WORK/xvfb.log" 2>&1 3>"$WORK/display" &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
}

# A working folder with a copy of the campaign (links out of it are refused), keeping the log to itself.
prepare_run_dir() {
  mkdir -p "$WORK/run"
  cp -r "$E2E_DATA"/. "$WORK/run/"
  rm -f "$WORK/run/kova.log"  # a log a hand-started game left there
}

# start_game [ENV=VALUE...]: the real program, in the working folder.
start_game() {
  (cd "$WORK/run" && exec env "$@" "$E2E_GAME" </dev/null >"$WORK/stdout" 2>"$WORK/stderr") &
  GAME_PID=$!
}

# find_window NAME [SECONDS]: the id of the first window of that name.
find_window() {
  local name=$1 seconds=${2:-20} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$name\"" | head -n1 | awk '{print $1}')
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# press WINDOW KEY: the pointer over the window (focus follows it without a window
# manager), then the key.
press() {
  xdotool mousemove --window "$1" 10 10
  xdotool key --window "$1" "$2"
}

hold() { xdotool mousemove --window "$1" 10 10; xdotool keydown --window "$1" "$2"; }
# The game may be gone by the time the key comes up (Esc on the title quits).
release() { xdotool keyup --window "$1" "$2" 2>/dev/null || true; }

# answer_start_question Return|Escape: Yes is the Return default, No the Escape default.
answer_start_question() {
  local box
  box=$(find_window "Start FullScreen?") || fail "no start question"
  press "$box" "$1"
}

# wait_exit SECONDS: waits for the game to end and sets EXIT_STATUS (not in a subshell:
# only this shell can wait for the game).
wait_exit() {
  local seconds=$1
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end within ${seconds}s"
  EXIT_STATUS=0
  wait "$GAME_PID" || EXIT_STATUS=$?
  GAME_PID=""
}

shot() { import -window root "$WORK/$1.png"; }

# pixel SHOT X Y: "R G B" of one pixel of a screenshot (top-left origin).
pixel() {
  convert "$WORK/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | \
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'
}

# mean SHOT GEOMETRY: mean brightness 0..255 of a region.
mean() {
  convert "$WORK/$1.png" -crop "$2" -colorspace Gray -format "%[fx:int(255*mean)]" info:
}

expect_log() {
  diff <(printf '%b' "$1") "$WORK/run/kova.log" >"$WORK/logdiff" || { cat "$WORK/logdiff"; fail "kova.log differs"; }
}

# wait_stdout TEXT SECONDS: until the game's standard output holds TEXT.
wait_stdout() {
  for _ in $(seq $(($2 * 10))); do
    grep -qF "$1" "$WORK/stdout" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# wait_log TEXT SECONDS: until kova.log holds TEXT (the log is on disk at once; standard
# output is buffered when it goes to a file).
wait_log() {
  for _ in $(seq $(($2 * 10))); do
    grep -qF -e "$1" "$WORK/run/kova.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# wait_screen NAME GEOMETRY MIN MAX SECONDS: takes screenshots NAME until the region's mean
# brightness lies between MIN and MAX (0..255); the game's pace under load then matters not.
wait_screen() {
  for _ in $(seq $(($5 * 4))); do
    shot "$1"
    local m
    m=$(mean "$1" "$2")
    [ "$m" -ge "$3" ] && [ "$m" -le "$4" ] && return 0
    sleep 0.25
  done
  return 1
}

# tap WINDOW KEY: a key held long enough for a frame to see it, even on a busy machine.
tap() { hold "$1" "$2"; sleep 0.2; release "$1" "$2"; }
