#!/usr/bin/env bash
# The screens around play as a player meets them: the title at several screen sizes, a level
# in a resized window, closing the window on an end screen, and a model that does not load.
# Usage: screens_e2e.sh title|resize|closegoodjob|closemenu|modelmissing
source "$(dirname "$0")/lib.sh"
case_name=${1:?}

stop_x() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  rm -f "$WORK/display"
}

# title_at SCREEN ANSWER NAME: the title screen on a screen of that size, answered Escape
# (an 800 x 600 window) or Return (full screen), cut to the window and scaled to 800 x 600;
# the blinking prompt's rows are blacked out so any two frames compare, and the picture is
# blurred so that the filtering of text and picture at each size does not count.
title_at() {
  start_x "$1"
  rm -rf "$WORK/run"
  prepare_run_dir
  start_game
  answer_start_question "$2"
  win=$(find_window Kova) || fail "no game window on $1"
  window_origin "$win"
  local size
  size=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  # The picture is up (on a busy machine the first frames come late), then the blinking
  # prompt's phase no longer matters.
  wait_screen "$3-raw" "${size%x*}x$((${size#*x} / 2))+$X0+$((Y0 + ${size#*x} / 4))" 20 255 30 ||
    fail "$1: no title picture"
  sleep 0.5
  shot "$3-raw"
  convert "$WORK/$3-raw.png" -crop "${size}+$X0+$Y0" +repage -resize '800x600!' \
    -fill black -draw 'rectangle 0,425 799,475' -blur 0x3 "$WORK/$3.png"
  # The bars: a sixth of the window's height each, black to their edge.
  local h=${size#*x} w=${size%x*} bar
  bar=$((h / 6))
  [ "$(mean "$3-raw" "${w}x$((bar - 2))+$X0+$Y0")" -le 2 ] || fail "$1: the top bar is not $bar rows of black"
  [ "$(mean "$3-raw" "${w}x$((bar - 2))+$X0+$((Y0 + h - bar + 2))")" -le 2 ] || fail "$1: the bottom bar is not $bar rows"
  [ "$(mean "$3-raw" "${w}x4+$X0+$((Y0 + bar + 2))")" -ge 3 ] || fail "$1: the top bar is taller than $bar rows"
  press "$win" Escape
  wait_exit 20
  [ "$EXIT_STATUS" = 0 ] || fail "$1: exit status $EXIT_STATUS after Esc"
  stop_x
}

# enter_level: the game in an 800 x 600 window on a 1280 x 1024 screen, Space on the title,
# until level 1 has loaded.
enter_level() {
  start_x 1280x1024
  start_game SDL_AUDIODRIVER=dummy
  answer_start_question Escape
  win=$(find_window Kova) || fail "no game window"
  start_level "$win"
}

# What the game printed after the level's teardown (its last release trace).
after_teardown() { perl -0ne 'print $1 if /.*#dealloc[^\n]*\n(.*)\z/s' "$WORK/stdout"; }

# An uncounted kind only: the level is won in its first frame.
LONE='<enemy><type>4</type><posx>340</posx><posy>6</posy><posz>-100</posz><angle>0</angle><forwardspeed>0</forwardspeed><turnspeed>0</turnspeed><colradius>2.5</colradius><life>10</life><damage>10</damage></enemy>'

case "$case_name" in
  title)
    # The same title at every size: the window's picture scaled to 800 x 600 matches the
    # 800 x 600 window's.
    title_at 1024x768 Escape reference
    for screen in 1024x768 1920x1080; do
      title_at "$screen" Return "full$screen"
      difference=$({ compare -metric RMSE "$WORK/reference.png" "$WORK/full$screen.png" null: 2>&1 || true; } | sed -E 's/.*\((.*)\)/\1/')
      echo "title at $screen against the 800x600 window: RMSE $difference"
      awk -v d="$difference" 'BEGIN { exit !(d < 0.04) }' || fail "the title at $screen differs from the window's (RMSE $difference)"
    done
    [ -n "${E2E_SHOTS:-}" ] && cp "$WORK"/*.png "$E2E_SHOTS"/
    ;;
  resize)
    prepare_run_dir
    enter_level
    sleep 2.5  # the opening fade
    xdotool windowsize "$win" 1000 700
    window_origin "$win"
    wait_screen resized "150x300+$((X0 + 840))+$((Y0 + 200))" 20 255 20 || fail "the scene does not reach the new right edge"
    [ -n "${E2E_SHOTS:-}" ] && cp "$WORK/resized.png" "$E2E_SHOTS"/
    # Bars of 35 rows (5 % of 700) at the new top and bottom, the scene between them right
    # up to the new edges, the HUD at the new corners.
    # (The HUD's lines stand over the bars: the bars are read where they have no text.)
    [ "$(mean resized "280x33+$((X0 + 120))+$Y0")" -le 2 ] || fail "no top bar at the new size"
    [ "$(mean resized "800x33+$((X0 + 200))+$((Y0 + 666))")" -le 2 ] || fail "no bottom bar at the new size"
    [ "$(mean resized "1000x20+$X0+$((Y0 + 40))")" -ge 10 ] || fail "the scene does not reach the new top bar"
    [ "$(bright resized "90x25+$((X0 + 900))+$((Y0 + 10))")" -ge 10 ] || fail "no Life at the new upper right"
    press "$win" Escape
    # The closing veil covers the whole new window before the menu line shows.
    wait_screen veiled "1000x300+$X0+$Y0" 0 2 20 || fail "the closing fade does not cover the resized window"
    wait_for menu 20 end_screen_shown menu 1000 700 || fail "no Back to menu line across the resized window"
    left=$(bright menu "500x200+$X0+$((Y0 + 350))")
    right=$(bright menu "500x200+$((X0 + 500))+$((Y0 + 350))")
    echo "menu line bright pixels: $left left of centre, $right right"
    [ "$left" -ge $((right / 2)) ] && [ "$right" -ge $((left / 2)) ] || fail "the menu line is not centred in the new width"
    hold_until "$win" Escape 20 shows title mean_within title "1000x400+$X0+$((Y0 + 150))" 20 255 ||
      fail "no title screen after the menu line"
    press "$win" Escape
    wait_exit 20
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
    ;;
  closegoodjob)
    prepare_arena "$LONE" def/lvl2.xml
    enter_level
    wait_for goodjob 20 end_screen_shown goodjob 800 600 || fail "no Good Job screen"
    "$E2E_TOOLS/closewindow" "$win"
    wait_exit 20
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after closing the window"
    [ "$(grep -c 'Loading new level' "$WORK/run/kova.log")" = 1 ] || fail "the next level loaded after the window closed"
    tail -n1 "$WORK/run/kova.log" | grep -qF -e $'- kova \tEND : Closing Application !' || fail "no END line"
    ;;
  closemenu)
    prepare_run_dir
    enter_level
    sleep 1
    press "$win" Escape
    wait_for menu 20 end_screen_shown menu 800 600 || fail "no Back to menu screen"
    "$E2E_TOOLS/closewindow" "$win"
    wait_exit 20
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after closing the window"
    after_teardown | grep -q $'\r' && fail "a title screen ran after the window closed"
    tail -n1 "$WORK/run/kova.log" | grep -qF -e $'- kova \tEND : Closing Application !' || fail "no END line"
    ;;
  modelmissing)
    prepare_run_dir
    printf 'MS3D000000 cut short' >"$WORK/run/models/brigand.ms3d"  # in the campaign's copy
    start_x 1280x1024
    start_game
    answer_start_question Escape
    win=$(find_window Kova) || fail "no game window"
    window_origin "$win"
    wait_for title-first 30 title_shown title-first 800 600 || fail "no title screen"
    hold "$win" space
    box=$(find_window Error 60) || fail "no error box"
    release "$win" space
    press "$box" Return
    wait_exit 20
    [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS after a model failed to load"
    line=$'- kova \terror : Couldn\'t load the model data : models/brigand.ms3d !'
    tail -n1 "$WORK/run/kova.log" | grep -qxF -e "$line" || fail "the log does not name the model"
    grep -qxF -e "$line" "$WORK/stderr" || fail "standard error does not name the model"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
