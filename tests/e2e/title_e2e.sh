#!/usr/bin/env bash
# The title screen as a new user meets it: the start question, the window or full screen,
# the title picture between its bars, the blinking prompt, and the ways out.
# Usage: title_e2e.sh window|fullscreen|close|nomultitexture
source "$(dirname "$0")/lib.sh"
case_name=${1:?}

START_LINES='- kova \tSTART : Starting Application !\n- kova \tlog : GLFW initialization Success !\n- kova \tlog : Window Open Success !\n'

case "$case_name" in
  window)
    start_x 1024x768
    prepare_run_dir
    start_game
    answer_start_question Escape
    win=$(find_window Kova) || fail "no game window"
    geometry=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
    [ "$geometry" = 800x600 ] || fail "window is $geometry, not 800x600"
    window_origin "$win"
    x0=$X0 y0=$Y0
    # The first frames come late on a busy machine: until the picture is up.
    wait_for title 30 title_shown title 800 600 || fail "no title picture"
    # Screenshots count from the top: the 100-pixel bars lie at 0-99 and 500-599 of the window.
    [ "$(mean title 800x90+$x0+$((y0 + 5)))" -le 2 ] || fail "top bar is not black"
    [ "$(mean title 800x90+$x0+$((y0 + 505)))" -le 30 ] || fail "bottom bar is not black"
    [ "$(mean title 800x360+$x0+$((y0 + 120)))" -ge 20 ] || fail "no title picture between the bars"
    # The volume lines stand at the left, on the picture's dark band at y 190-224 from the
    # bottom; the band runs on, without text, to the right.
    [ "$(mean title 300x36+$((x0 + 15))+$((y0 + 376)))" -ge 25 ] || fail "no volume lines"
    [ "$(mean title 200x30+$((x0 + 560))+$((y0 + 380)))" -le 20 ] || fail "no dark band beside the volume lines"
    press "$win" Escape
    wait_exit 10
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Esc"
    log="$WORK/run/kova.log"
    sed -n 4p "$log" | grep -q $'^- kova \tVendor : .' || fail "no vendor line"
    sed -n 5p "$log" | grep -q $'^- kova \tGCard : .' || fail "no renderer line"
    expect_log "${START_LINES}$(sed -n 4,5p "$log" | sed 's/\t/\\t/g; s/$/\\n/' | tr -d '\n')- kova \tlog : Multitexturing Support !\n- kova \tEND : Closing Application !\n"
    ;;
  fullscreen)
    start_x 1024x768
    prepare_run_dir
    start_game
    answer_start_question Return
    win=$(find_window Kova) || fail "no game window"
    geometry=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
    [ "$geometry" = 1024x768 ] || fail "full screen window is $geometry, not the screen's 1024x768"
    # Esc counts once the title is up.
    window_origin "$win"
    wait_for title 30 title_shown title 1024 768 || fail "no title picture"
    press "$win" Escape
    wait_exit 10
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Esc"
    ;;
  close)
    start_x 1024x768
    prepare_run_dir
    start_game
    answer_start_question Escape
    win=$(find_window Kova) || fail "no game window"
    sleep 1
    "$E2E_TOOLS/closewindow" "$win"
    wait_exit 10
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after closing the window"
    tail -n1 "$WORK/run/kova.log" | grep -qF -e $'- kova \tEND : Closing Application !' || fail "no END line"
    ;;
  nomultitexture)
    start_x 1024x768
    prepare_run_dir
    start_game MESA_EXTENSION_OVERRIDE=-GL_ARB_multitexture
    answer_start_question Escape
    box=$(find_window "_Zarvelt_") || fail "no multitexture message box"
    press "$box" Return
    wait_exit 10
    [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS without multitexture"
    tail -n1 "$WORK/run/kova.log" | grep -qF -e $'- kova \terror : No multi-texturing support !' || fail "no error line"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
