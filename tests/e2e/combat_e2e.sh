#!/usr/bin/env bash
# A fight as a player sees it: fire held sends blue shots ahead, a still enemy in the line
# of fire dies in a burst and leaves a spinning bonus; then either Esc back to the title
# (fight) or, in a level that ends the chain, the kill wins the game (finish).
# Usage: combat_e2e.sh fight|finish
source "$(dirname "$0")/lib.sh"
case_name=${1:?}

# The player starts at (100, 5, 0) heading +z with the yard open ahead. The target stands
# 45 units ahead, still and the player's size, so it neither walks nor bites.
TARGET='<enemy><type>1</type><posx>100</posx><posy>6</posy><posz>45</posz><angle>180</angle><forwardspeed>0</forwardspeed><turnspeed>0</turnspeed><colradius>2.5</colradius><life>10</life><damage>10</damage></enemy>'
# A far, still enemy keeps the level going after the kill.
BYSTANDER='<enemy><type>1</type><posx>340</posx><posy>6</posy><posz>-100</posz><angle>0</angle><forwardspeed>0</forwardspeed><turnspeed>0</turnspeed><colradius>2.5</colradius><life>10</life><damage>10</damage></enemy>'

blue() { count "$1" "$2" 'b - max(r, g) > 0.35'; }      # the shots
colourful() { count "$1" "$2" 'max(max(r,g),b) - min(min(r,g),b) > 0.4'; }  # the bonus on sand

# Starts the game in an 800 x 600 window and plays into level 1, past its opening fade.
enter_level() {
  start_x 1024x768
  # Line-buffered traces, so the test sees the kill when it happens.
  start_game SDL_AUDIODRIVER=dummy stdbuf -oL
  answer_start_question Escape
  win=$(find_window Kova) || fail "no game window"
  start_level "$win" "$1"
  sleep 2.5  # the opening fade, at the least; then until the picture has settled
  wait_steady calm "800x400+$X0+$((Y0 + 100))" 20 30 || fail "the opening fade did not end"
}

# brightest_frame NAME GEOMETRY SINCE: NAME.png, the frame of the film NAME begun at SINCE
# (nanoseconds) or later with the most bright pixels in the region.
brightest_frame() {
  local frame time most=-1 n
  for frame in "$WORK/$1"-*.xwd; do
    time=${frame##*-}
    [ "${time%.xwd}" -ge "$3" ] || continue
    convert "xwd:$frame" "$WORK/frame.png"
    n=$(count frame "$2" 'intensity > 0.6')
    [ "$n" -gt "$most" ] && { most=$n; cp "$WORK/frame.png" "$WORK/$1.png"; }
  done
  [ "$most" -ge 0 ] || fail "no frame filmed after the kill"
}

# at_least MEASURE SHOT GEOMETRY N: whether MEASURE counts N pixels or more in the region.
at_least() { [ "$("$1" "$2" "$3")" -ge "$4" ]; }

# Holds fire until the target dies. Shots: calm before, firing while firing; with "bonus",
# a film around the kill for its burst, and bonus once the spawn flash has gone.
fight_target() {
  # In screen coordinates: the line of fire from the player (400, 300) to the target (400, 200),
  # and the target's place.
  local lane="80x200+$((X0 + 360))+$((Y0 + 110))" place="80x80+$((X0 + 360))+$((Y0 + 160))"
  local spot="60x60+$((X0 + 370))+$((Y0 + 170))" before after
  shot calm
  xdotool mousedown 1
  before=$(blue calm "$lane")
  wait_for firing 10 at_least blue firing "$lane" $((before + 4)) || true  # judged below
  after=$(blue firing "$lane")
  echo "blue pixels along the line of fire: $before calm, $after firing"
  [ "$after" -ge $((before + 4)) ] || { xdotool mouseup 1; fail "no blue shots in the line of fire ($before calm, $after firing)"; }
  [ "${1:-}" = bonus ] && start_film kill
  wait_stdout " adding bonus : " 30 || { xdotool mouseup 1; fail "the target did not die"; }
  local killed
  killed=$(date +%s%N)
  xdotool mouseup 1
  [ "$(grep -c ' adding bullet : ' "$WORK/stdout")" -ge 6 ] || fail "fewer than six shots for a kill"
  # The burst is looked for where the level goes on after the kill: where the kill ends the
  # chain, the closing fade darkens it within a second, and a screenshot on a busy machine
  # can come later than that.
  [ "${1:-}" = bonus ] || return 0
  sleep 1
  stop_film
  sleep 1.1  # the spawn flash lives two seconds, the bonus eight
  before=$(colourful calm "$spot")
  wait_for bonus 5 at_least colourful bonus "$spot" $((before + 10)) || true  # judged below
  after=$(colourful bonus "$spot")
  echo "colourful pixels at the target's place: $before with the target, $after with the bonus"
  [ "$after" -ge $((before + 10)) ] || fail "no bonus where the target died ($before before, $after after)"
  # The burst lives less than half a second: the brightest frame filmed from just before the
  # kill was seen (a trace is read a moment after it is written) to a second after it.
  before=$(bright calm "$place")
  brightest_frame kill "$place" $((killed - 500000000))
  after=$(bright kill "$place")
  echo "bright pixels at the target's place: $before calm, $after after the kill"
  [ "$after" -ge $((before + 40)) ] || fail "no burst at the kill ($before calm, $after after)"
}

case "$case_name" in
  fight)
    prepare_arena "${TARGET}"$'\n'"${BYSTANDER}" def/lvl2.xml
    enter_level 2
    fight_target bonus
    press "$win" Escape
    wait_for menu 20 end_screen_shown menu 800 600 || fail "no Back to menu screen after Esc"
    hold_until "$win" Escape 20 shows title title_shown title 800 600 ||
      fail "Esc on Back to menu did not lead to the title"
    press "$win" Escape
    wait_exit 10
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Esc on the title"
    grep -qF "dead win" "$WORK/stdout" && fail "the level was won with an enemy left"
    ;;
  finish)
    prepare_arena "${TARGET}" end
    enter_level 1
    fight_target
    wait_stdout "dead win" 10 || fail "the last kill did not win the level"
    wait_for congratulations 20 end_screen_shown congratulations 800 600 || fail "no congratulations screen"
    # The lines fit the window: nothing is drawn at its left and right edges.
    edges=$(($(bright congratulations 6x200+$X0+$((Y0 + 350))) + $(bright congratulations 6x200+$((X0 + 794))+$((Y0 + 350)))))
    [ "$edges" = 0 ] || fail "the congratulations lines run off the window ($edges pixels at its edges)"
    hold_until "$win" space 20 shows title title_shown title 800 600 ||
      fail "Space on the congratulations did not lead to the title"
    press "$win" Escape
    wait_exit 10
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Esc on the title"
    [ "$(grep -c 'Loading new level' "$WORK/run/kova.log")" = 1 ] || fail "the chain went on past the end"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
