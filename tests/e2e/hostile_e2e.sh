#!/usr/bin/env bash
# Hostile and broken campaigns, each run through the real game and kova-check: the expected
# exit status, a message naming the file, an end within 3 s, a peak of memory under 300 MB,
# and no file but kova.log created or changed, in the campaign or where its links lead.
# "Within 3 s" is counted in processor time from the key that starts the level (a bomb is
# work), so a machine busy with other jobs does not fail it; a hang, which does no work, is
# caught by a wall-clock limit of 10 s. The renderer draws on the game's own thread here, so
# its helper threads do not count as the game's work.
source "$(dirname "$0")/lib.sh"
E2E_CHECK=${E2E_CHECK:?}

OUT=$WORK/outside        # beside the campaign: what links and paths reach for
LIMIT_KB=$((300 * 1024))
LIMIT_MS=3000       # processor time
WALL_LIMIT_S=10     # wall clock, for hangs
TICK_MS=$((1000 / $(getconf CLK_TCK)))

# A TGA header: image type, width, height, bits per pixel.
tga_header() {
  perl -e 'print pack("CCCvvCvvvvCC", 0, 0, $ARGV[0], 0, 0, 0, 0, 0, $ARGV[1], $ARGV[2], $ARGV[3], 0)' "$@"
}

# --- The campaigns: each edits a fresh copy in $WORK/run ---
case_folder_map() { rm maps/lvl1.dmf; mkdir maps/lvl1.dmf; }
case_fifo_music() { rm music/lvl1.mod; mkfifo music/lvl1.mod; }
case_zero_map() { ln -sf /dev/zero maps/lvl1.dmf; }
case_link_out() { mv def/lvl1ent.xml "$OUT/"; ln -s "$OUT/lvl1ent.xml" def/lvl1ent.xml; }
case_absolute_map() { sed -i "s|<leveldmf>.*</leveldmf>|<leveldmf>$OUT/lvl1.dmf</leveldmf>|" def/lvl1.xml; }
case_dotdot_map() { sed -i "s|<leveldmf>.*</leveldmf>|<leveldmf>../outside/lvl1.dmf</leveldmf>|" def/lvl1.xml; }
case_header_bomb() { tga_header 2 8192 8192 32 >textures/sand_floor.tga; }
case_rle_bomb() {
  { tga_header 10 8192 8192 24; perl -e 'print "\xff\x10\x20\x30" x 34, "\0" x 2'; } >textures/sand_floor.tga
}
case_cut_picture() { head -c 1000 "$E2E_DATA/textures/sand_floor.tga" >textures/sand_floor.tga; }
case_log_link() { echo "the player's own file" >"$OUT/target.txt"; ln -s "$OUT/target.txt" kova.log; }
case_infinite_map() { sed -i '0,/^320.00000;300.00000;580.00000;/s//1e39;300.00000;580.00000;/' maps/lvl1.dmf; }
case_huge_field() { perl -0pi -e 's/^lvl1;/"n" x 3000 . ";"/me' maps/lvl1.dmf; }
case_broken_font() { head -c 100 "$E2E_DATA/textures/font.tga" >textures/font.tga; }

# name | game: exit status, or "plays" (it plays on and is stopped with SIGTERM or SIGINT) |
# what the game's standard error says | kova-check's exit status (1 for an error, 0 when the
# game plays, with a warning) | what kova-check says
CASES=(
  "folder_map|1|maps/lvl1.dmf: is a folder|1|maps/lvl1.dmf"
  "fifo_music|plays|music/lvl1.mod: is not a regular file|0|music/lvl1.mod: refused"
  "zero_map|1|maps/lvl1.dmf: is outside the data folder|1|maps/lvl1.dmf"
  "link_out|1|def/lvl1ent.xml: is outside the data folder|1|def/lvl1ent.xml: refused"
  "absolute_map|1|$OUT/lvl1.dmf: is outside the data folder|1|$OUT/lvl1.dmf"
  "dotdot_map|1|../outside/lvl1.dmf: is outside the data folder|1|../outside/lvl1.dmf"
  "header_bomb|plays|textures/sand_floor.tga: cut short|0|textures/sand_floor.tga: cut short"
  "rle_bomb|plays|textures/sand_floor.tga: its run-length data|0|textures/sand_floor.tga: its run-length data"
  "cut_picture|plays|textures/sand_floor.tga: cut short|0|textures/sand_floor.tga: cut short"
  "log_link|plays|cannot write kova.log|0|kova.log: is a symbolic link"
  "infinite_map|1|maps/lvl1.dmf: a number is too large to be finite|1|maps/lvl1.dmf: refused by the map reader: a number"
  "huge_field|1|maps/lvl1.dmf: a field is longer than 2047 characters|1|maps/lvl1.dmf: refused by the map reader: a field"
  "broken_font|1|Font loading failed ( textures/font.tga|1|textures/font.tga"
)

# One line for the whole tree but kova.log, and one for what lies outside: names, kinds, sizes,
# link targets and contents (special files are listed, never read).
fingerprint() {
  (cd "$1" && find . -path ./kova.log -prune -o -printf '%p %y %s %l\n' | sort &&
    find . -path ./kova.log -prune -o -type f -print0 | sort -z | xargs -0 -r sha256sum) | sha256sum
}

now_ms() { date +%s%3N; }

# cpu_ms PID: the processor time (user and system) the process has used so far.
cpu_ms() { awk -v tick="$TICK_MS" '{ sub(/^.*\) /, ""); print ($12 + $13) * tick }' "/proc/$1/stat"; }

# timed_ms FILE: the processor time /usr/bin/time -f "%M %U %S" wrote on FILE's last line.
timed_ms() { tail -n1 "$1" | awk '{ printf "%d\n", ($2 + $3) * 1000 }'; }
# peak_kb FILE: the peak of memory on that line.
peak_kb() { tail -n1 "$1" | awk '{ print $1 }'; }

# answer_box NAME KEY: presses KEY on the box until it is gone. One game after another on the
# same server, a box may map under a pointer that has not moved and miss the first key.
answer_box() {
  local box
  box=$(find_window "$1" 10) || return 1
  for _ in $(seq 25); do
    xdotool mousemove 0 0
    press "$box" "$2" 2>/dev/null || true  # the box may close between the look and the key
    sleep 0.2
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\"" || return 0
  done
  return 1
}

# run_game CASE EXPECTED MESSAGE: the real game, in the campaign, under /usr/bin/time.
run_game() {
  local name=$1 expected=$2 message=$3 start elapsed child before=0 work
  (cd "$WORK/run" && LP_NUM_THREADS=0 exec /usr/bin/time -f "%M %U %S" -o "$WORK/game_time" "$E2E_GAME" </dev/null >"$WORK/stdout" 2>"$WORK/stderr") &
  GAME_PID=$!
  answer_box "Start FullScreen?" Escape || fail "$name: the start question was not answered"
  local win
  win=$(find_window Kova) || fail "$name: no game window"
  child=$(pgrep -P "$GAME_PID" -x kova) || fail "$name: the game is gone"
  if [ "$name" = broken_font ]; then
    # The font is read for the title screen: start-up stops with a box that says why (the
    # whole run's work counts).
    start=$(now_ms)
    answer_box Error Return || fail "$name: no error box"
  else
    # Space until the level starts loading (a key can miss a window that has just mapped);
    # without a log, as with a linked kova.log, one press has to do.
    for _ in $(seq 10); do
      sleep 0.3
      start=$(now_ms)
      before=$(cpu_ms "$child" 2>/dev/null || echo 0)
      # The game may stop on the key before xdotool is done with its window.
      { hold "$win" space 2>/dev/null; sleep 0.2; release "$win" space; } || true
      [ "$name" = log_link ] && break
      wait_log "Loading new level" 1 && break
    done
  fi
  if [ "$expected" = plays ]; then
    # The level loads and plays on without what was refused; a stop signal ends it like the window.
    if [ "$name" = log_link ]; then sleep 1.5; else
      wait_log "Adding Enemy to Newton" "$WALL_LIMIT_S" || fail "$name: the level did not load within ${WALL_LIMIT_S} s"
    fi
    elapsed=$(($(now_ms) - start))
    work=$(($(cpu_ms "$child") - before))
    local stop signal=TERM
    [ "$name" = fifo_music ] && signal=INT  # Ctrl+C at the terminal
    stop=$(now_ms)
    kill -"$signal" "$child"
    wait_exit 2
    stop=$(($(now_ms) - stop))
    [ "$EXIT_STATUS" = 0 ] || fail "$name: exit status $EXIT_STATUS after SIG$signal"
    [ "$stop" -le 1000 ] || fail "$name: the game took $stop ms to stop after SIG$signal"
    echo "$name: stopped ${stop} ms after SIG$signal"
    if [ "$name" != log_link ]; then
      grep -qF -- $'- kova \tEND : Closing Application !' "$WORK/run/kova.log" || fail "$name: no END line after SIG$signal"
    fi
  else
    wait_exit "$WALL_LIMIT_S"
    elapsed=$(($(now_ms) - start))
    work=$(($(timed_ms "$WORK/game_time") - before))
    [ "$EXIT_STATUS" = "$expected" ] || fail "$name: exit status $EXIT_STATUS, not $expected"
  fi
  # (With no log to say when the level is up, a linked kova.log's run plays for a while: its
  # work is the frames', not the loading's.)
  [ "$name" = log_link ] || [ "$work" -le "$LIMIT_MS" ] || fail "$name: the game worked ${work} ms"
  grep -qF -e "$message" "$WORK/stderr" || fail "$name: standard error does not say \"$message\""
  [ "$(peak_kb "$WORK/game_time")" -lt "$LIMIT_KB" ] || fail "$name: the game peaked at $(peak_kb "$WORK/game_time") kB"
  echo "$name: game done after ${work} ms of work (${elapsed} ms), peak $(($(peak_kb "$WORK/game_time") / 1024)) MB"
}

# run_check CASE EXPECTED MESSAGE: kova-check on the campaign.
run_check() {
  local name=$1 expected=$2 message=$3 start elapsed work status=0
  start=$(now_ms)
  /usr/bin/time -f "%M %U %S" -o "$WORK/check_time" timeout "$WALL_LIMIT_S" "$E2E_CHECK" "$WORK/run" >"$WORK/check_out" 2>&1 ||
    status=$?
  elapsed=$(($(now_ms) - start))
  work=$(timed_ms "$WORK/check_time")
  [ "$status" = "$expected" ] || { cat "$WORK/check_out"; fail "$name: kova-check exit status $status, not $expected"; }
  grep -qF -e "$message" "$WORK/check_out" || { cat "$WORK/check_out"; fail "$name: kova-check does not say \"$message\""; }
  [ "$work" -le "$LIMIT_MS" ] || fail "$name: kova-check worked ${work} ms"
  [ "$(peak_kb "$WORK/check_time")" -lt "$LIMIT_KB" ] || fail "$name: kova-check peaked at $(peak_kb "$WORK/check_time") kB"
  echo "$name: kova-check done after ${work} ms of work (${elapsed} ms), peak $(($(peak_kb "$WORK/check_time") / 1024)) MB"
}

start_x 800x600
only=${1:-}
for row in "${CASES[@]}"; do
  IFS='|' read -r name game game_says check check_says <<<"$row"
  [ -n "$only" ] && [ "$only" != "$name" ] && continue
  rm -rf "$WORK/run" "$OUT"
  prepare_run_dir
  mkdir -p "$OUT"
  cp "$E2E_DATA/maps/lvl1.dmf" "$OUT/lvl1.dmf"
  (cd "$WORK/run" && "case_$name")
  before_tree=$(fingerprint "$WORK/run")
  before_out=$(fingerprint "$OUT")
  run_game "$name" "$game" "$game_says"
  run_check "$name" "$check" "$check_says"
  [ "$(fingerprint "$WORK/run")" = "$before_tree" ] || fail "$name: a file in the campaign was created or changed"
  [ "$(fingerprint "$OUT")" = "$before_out" ] || fail "$name: a file outside the campaign was created or changed"
done
echo "all hostile campaigns handled"
