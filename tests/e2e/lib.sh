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
FILM_PID=""

cleanup() {
  stop_film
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
  # Held keys go down once: a key held until the game reacts must not repeat into the next screen.
  "$E2E_TOOLS/norepeat" || fail "could not turn the key repeat off"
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

# point_at WINDOW: the pointer at the window's centre. Focus follows the pointer without a
# window manager; and the centre is where the game keeps the pointer in a level, so a key
# pressed there turns no one.
point_at() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT / 2))
}

# press WINDOW KEY: the pointer over the window, then the key.
press() {
  point_at "$1"
  xdotool key --window "$1" "$2"
}

hold() { point_at "$1"; xdotool keydown --window "$1" "$2"; }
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

# start_film NAME: screenshots NAME-TIME.xwd (TIME in nanoseconds, when it was begun), one
# after another as fast as the X server gives them, until stop_film; a short effect is then
# caught whatever the pace of the game or the machine.
start_film() {
  (
    while :; do
      frame="$WORK/$1-$(date +%s%N).xwd"
      xwd -root -silent >"$frame.part" || exit 0  # the X server has gone
      mv "$frame.part" "$frame"
    done
  ) &
  FILM_PID=$!
}
stop_film() {
  [ -n "$FILM_PID" ] || return 0
  kill "$FILM_PID" 2>/dev/null || true
  wait "$FILM_PID" 2>/dev/null || true
  FILM_PID=""
}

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

# wait_for SHOT SECONDS TEST...: takes screenshots SHOT until TEST holds for the latest one;
# the game's pace under load then matters not.
wait_for() {
  local name=$1 seconds=$2
  shift 2
  for _ in $(seq $((seconds * 4))); do
    shot "$name"
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# mean_within SHOT GEOMETRY MIN MAX: whether the region's mean brightness lies in MIN..MAX.
mean_within() {
  local m
  m=$(mean "$1" "$2")
  [ "$m" -ge "$3" ] && [ "$m" -le "$4" ]
}

# wait_screen NAME GEOMETRY MIN MAX SECONDS: screenshots NAME until the region's mean
# brightness lies between MIN and MAX (0..255).
wait_screen() { wait_for "$1" "$5" mean_within "$1" "$2" "$3" "$4"; }

# wait_steady NAME GEOMETRY MIN SECONDS: screenshots NAME until the region is at least MIN
# bright and its mean has stayed within 3 over three shots (the scene itself moves a little):
# a fade has run its course.
wait_steady() {
  local name=$1 geometry=$2 least=$3 m previous=-100 same=0
  for _ in $(seq $(($4 * 3))); do
    shot "$name"
    m=$(mean "$name" "$geometry")
    if [ "$m" -ge "$least" ] && [ $((m - previous)) -le 3 ] && [ $((previous - m)) -le 3 ]; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && return 0
    else
      same=0
    fi
    previous=$m
    sleep 0.3
  done
  return 1
}

# hold_until WINDOW KEY SECONDS TEST...: holds KEY down until TEST holds (or SECONDS pass),
# then lets it go. The title and end screens read the keys once a frame, and a frame on a
# busy machine can take longer than any fixed tap: the key stays down until the game has
# visibly reacted. Start it only once the screen is up, so the key goes down on that screen.
hold_until() {
  local window=$1 key=$2 deadline=$((SECONDS + $3)) status=1
  shift 3
  hold "$window" "$key"
  while [ "$SECONDS" -le "$deadline" ]; do
    "$@" && { status=0; break; }
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  release "$window" "$key"
  return "$status"
}

# shows SHOT TEST...: a screenshot SHOT, and whether TEST holds for it.
shows() {
  shot "$1"
  shift
  "$@"
}

# window_origin WINDOW: X0 and Y0, the window's upper-left corner on the screen.
window_origin() {
  X0=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print $4}')
  Y0=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/{print $4}')
}

# count SHOT GEOMETRY FX: pixels of a region for which the fx expression holds.
count() {
  convert "$WORK/$1.png" -crop "$2" +repage -fx "$3 ? 1 : 0" -format '%[fx:int(w*h*mean+0.5)]' info:
}
bright() { count "$1" "$2" 'intensity > 0.6'; }  # white text, a burst

# end_screen_shown SHOT WIDTH HEIGHT: an end screen in the window at X0, Y0: white lines in
# the lower half of a black window.
end_screen_shown() {
  [ "$(bright "$1" "${2}x$(($3 / 3))+$X0+$((Y0 + $3 / 2))")" -ge 50 ] && [ "$(mean "$1" "${2}x$(($3 / 2))+$X0+$Y0")" -le 5 ]
}

# prepare_arena ENEMIES NEXT: the campaign with level 1's enemies replaced by ENEMIES and
# level 1 leading to NEXT.
prepare_arena() {
  prepare_run_dir
  ENEMIES="$1" perl -0pi -e 's{<enemy>.*</enemy>\n}{$ENV{ENEMIES}\n}s' "$WORK/run/def/lvl1ent.xml"
  NEXT="$2" perl -pi -e 's{<levelnext>.*</levelnext>}{<levelnext>$ENV{NEXT}</levelnext>}' "$WORK/run/def/lvl1.xml"
  [ "$(grep -c '<enemy>' "$WORK/run/def/lvl1ent.xml")" = "$(printf '%s' "$1" | grep -o '<enemy>' | wc -l)" ] ||
    fail "could not place the enemies"
}

# title_shown SHOT WIDTH HEIGHT: the title picture between its bars, in the window at X0, Y0.
title_shown() { [ "$(mean "$1" "${2}x$(($3 * 3 / 5))+$X0+$((Y0 + $3 / 5))")" -ge 20 ]; }

# start_level WINDOW [ENEMIES]: once the title is up, Space held until level 1 has loaded
# (its ENEMIES, 1 unless told, added to the world).
start_level() {
  window_origin "$1"
  wait_for title-first 30 title_shown title-first 800 600 || fail "no title screen"
  hold_until "$1" space 60 enemies_added "${2:-1}" || fail "Space on the title did not load level 1"
}
enemies_added() { [ "$(grep -c 'Adding Enemy to Newton' "$WORK/run/kova.log" 2>/dev/null)" -ge "$1" ]; }
