#!/usr/bin/env bash
# Where the game finds its campaign and puts its log, and how it ends when it cannot start:
# started from the campaign folder, from a folder beside a copy of the program, from an
# install prefix made by `cmake --install`, with no campaign anywhere (or a --data folder or
# --level file that is not there), with no display, and with a campaign folder it may not
# write to; and --level with --window, played. Most cases need no display: the search comes
# before it.
# Usage: places_e2e.sh cwd|beside|installed|nocampaign|nodisplay|statedir|level
source "$(dirname "$0")/lib.sh"
case_name=${1:?}
E2E_BUILD=${E2E_BUILD:?}

# run_game FOLDER PROGRAM [ARG...]: the program, started in FOLDER with no display and no
# terminal; sets EXIT_STATUS, and leaves its output in $WORK/stdout and $WORK/stderr.
run_game() {
  local folder=$1
  shift
  EXIT_STATUS=0
  (cd "$folder" && exec env -u DISPLAY "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr") || EXIT_STATUS=$?
}

# expect_no_display FOLDER: the game stopped in FOLDER for want of a display, as it should.
expect_no_display() {
  [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS"
  grep -qxF "campaign folder: $1" "$WORK/stdout" || fail "campaign not found in $1: $(cat "$WORK/stdout")"
  [ "$(wc -l <"$WORK/stderr")" = 1 ] || fail "more than one line on standard error"
  grep -qxF "kova: cannot open display: DISPLAY is not set" "$WORK/stderr" || fail "no display line"
}

# A copy of the program in a folder of its own: the search beside it finds nothing of the
# build tree's.
copy_game() {
  mkdir -p "$WORK/$1"
  cp "$E2E_GAME" "$WORK/$1/kova"
}

case "$case_name" in
  cwd)
    prepare_run_dir
    copy_game bin
    run_game "$WORK/run" "$WORK/bin/kova"
    expect_no_display "$WORK/run"
    ;;
  beside)
    copy_game game
    mkdir "$WORK/game/data"  # a copy of the campaign (links out are refused), so the log stays in the test's folder
    cp -r "$E2E_DATA"/. "$WORK/game/data/"
    mkdir "$WORK/elsewhere"
    run_game "$WORK/elsewhere" "$WORK/game/kova"
    expect_no_display "$WORK/game/data"
    [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the starting folder was written to"
    ;;
  installed)
    cmake --install "$E2E_BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" || fail "cmake --install failed"
    for f in bin/kova bin/kova-check bin/kova-makedata share/kova/def/lvl1.xml share/applications/kova.desktop \
      share/icons/hicolor/128x128/apps/kova.png; do
      [ -f "$WORK/prefix/$f" ] || fail "$f not installed"
    done
    [ -e "$WORK/prefix/share/kova/.generated" ] && fail "the build's stamp was installed"
    mkdir "$WORK/elsewhere"
    run_game "$WORK/elsewhere" "$WORK/prefix/bin/kova"
    expect_no_display "$WORK/prefix/share/kova"
    # With a display, the installed game plays from there: a window, then closed.
    rm -f "$WORK/prefix/share/kova/kova.log"
    start_x 800x600
    (cd "$WORK/elsewhere" && exec "$WORK/prefix/bin/kova" --window </dev/null >"$WORK/stdout" 2>"$WORK/stderr") &
    GAME_PID=$!
    win=$(find_window Kova) || fail "no game window"
    "$E2E_TOOLS/closewindow" "$win"
    wait_exit 20
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
    tail -n1 "$WORK/prefix/share/kova/kova.log" | grep -qF -e $'- kova \tEND : Closing Application !' ||
      fail "no END line in the installed campaign's log"
    [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "the starting folder was written to"
    ;;
  nocampaign)
    copy_game lonely
    run_game "$WORK/lonely" "$WORK/lonely/kova"
    [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS"
    grep -qF "kova: no campaign found" "$WORK/stderr" || fail "no word of the missing campaign"
    for place in "$WORK/lonely" "$WORK/lonely/data" "$WORK/data" "$WORK/share/kova"; do
      grep -qxF "  $place" "$WORK/stderr" || fail "does not say it looked in $place: $(cat "$WORK/stderr")"
    done
    [ "$(ls -A "$WORK/lonely")" = kova ] || fail "wrote beside the program"
    [ ! -s "$WORK/stdout" ] || fail "wrote on standard output: $(cat "$WORK/stdout")"
    # A named folder that is not there, and a campaign without the level asked for.
    run_game "$WORK/lonely" "$WORK/lonely/kova" --data "$WORK/nowhere"
    [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS for a missing --data folder"
    grep -qF "kova: cannot enter the campaign folder '$WORK/nowhere'" "$WORK/stderr" || fail "$(cat "$WORK/stderr")"
    run_game "$WORK/lonely" "$WORK/lonely/kova" --data "$E2E_DATA" --level def/nope.xml
    [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS for a missing --level file"
    grep -qF "holds no level file 'def/nope.xml'" "$WORK/stderr" || fail "$(cat "$WORK/stderr")"
    [ "$(ls -A "$WORK/lonely")" = kova ] || fail "wrote beside the program"
    ;;
  nodisplay)
    prepare_run_dir
    run_game "$WORK/run" "$E2E_GAME"
    expect_no_display "$WORK/run"
    grep -q "FullScreen" "$WORK/stdout" && fail "asked the start question"
    # A display that is named but not there: named in the one line.
    EXIT_STATUS=0
    (cd "$WORK/run" && exec env DISPLAY=:999 "$E2E_GAME" </dev/null >"$WORK/stdout" 2>"$WORK/stderr") || EXIT_STATUS=$?
    [ "$EXIT_STATUS" = 1 ] || fail "exit status $EXIT_STATUS with DISPLAY=:999"
    [ "$(wc -l <"$WORK/stderr")" = 1 ] || fail "more than one line on standard error: $(cat "$WORK/stderr")"
    grep -q '^kova: cannot open display ":999"' "$WORK/stderr" || fail "display not named: $(cat "$WORK/stderr")"
    ;;
  statedir)
    # A campaign folder the player may not write to, as an installed one is.
    copy_game bin
    cp -r "$E2E_DATA" "$WORK/campaign"
    rm -f "$WORK/campaign/kova.log"
    mkdir -p "$WORK/state"
    chmod -R a+rX "$WORK"
    if [ "$(id -u)" = 0 ]; then
      as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      chown 65534:65534 "$WORK/state"
    else
      as_player=()
      chmod a-w "$WORK/campaign"
    fi
    run_game / "${as_player[@]}" env XDG_STATE_HOME="$WORK/state" "$WORK/bin/kova" --data "$WORK/campaign"
    expect_no_display "$WORK/campaign"
    [ -e "$WORK/campaign/kova.log" ] && fail "wrote into the campaign folder"
    grep -qF -e $'! kova \terror : GLFW initialization failed !' "$WORK/state/kova/kova.log" ||
      fail "no log in \$XDG_STATE_HOME/kova"
    [ "$(stat -c %a "$WORK/state/kova")" = 700 ] || fail "the log folder is open to others"
    chmod -R u+w "$WORK"
    ;;
  level)
    # --level: Space on the title starts that level; --window: no question is asked.
    start_x 800x600
    prepare_run_dir
    (cd "$WORK/run" && exec "$E2E_GAME" --window --level def/lvl2.xml </dev/null >"$WORK/stdout" 2>"$WORK/stderr") &
    GAME_PID=$!
    win=$(find_window Kova) || fail "no game window"
    xwininfo -root -tree | grep -qF '"Start FullScreen?"' && fail "the start question was asked"
    start_level "$win"
    grep -qF '[ loading lvl in def/lvl2.xml ]' "$WORK/run/kova.log" || fail "Space did not start def/lvl2.xml"
    grep -qF '[ loading lvl in def/lvl1.xml ]' "$WORK/run/kova.log" && fail "def/lvl1.xml was loaded"
    "$E2E_TOOLS/closewindow" "$win"
    wait_exit 20
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
