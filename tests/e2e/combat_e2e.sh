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

# The campaign with level 1's enemies replaced by $1; level 1 leads to $2.
prepare_arena() {
  mkdir -p "$WORK/run"
  cp -r "$E2E_DATA"/. "$WORK/run/"
  ENEMIES="$1" perl -0pi -e 's{<enemy>.*</enemy>\n}{$ENV{ENEMIES}\n}s' "$WORK/run/def/lvl1ent.xml"
  NEXT="$2" perl -pi -e 's{<levelnext>.*</levelnext>}{<levelnext>$ENV{NEXT}</levelnext>}' "$WORK/run/def/lvl1.xml"
  [ "$(grep -c '<enemy>' "$WORK/run/def/lvl1ent.xml")" = "$(printf '%s' "$1" | grep -o '<enemy>' | wc -l)" ] ||
    fail "could not place the enemies"
}

# count SHOT GEOMETRY FX: pixels of a region for which the fx expression holds.
count() {
  convert "$WORK/$1.png" -crop "$2" +repage -fx "$3 ? 1 : 0" -format '%[fx:int(w*h*mean+0.5)]' info:
}
blue() { count "$1" "$2" 'b - max(r, g) > 0.35'; }      # the shots
bright() { count "$1" "$2" 'intensity > 0.6'; }          # the burst, white text
colourful() { count "$1" "$2" 'max(max(r,g),b) - min(min(r,g),b) > 0.4'; }  # the bonus on sand

# Starts the game in an 800 x 600 window and plays into level 1, past its opening fade.
enter_level() {
  start_x 1024x768
  # Line-buffered traces, so the test sees the kill when it happens.
  start_game SDL_AUDIODRIVER=dummy stdbuf -oL
  answer_start_question Escape
  win=$(find_window Kova) || fail "no game window"
  X0=$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print $4}')
  Y0=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/{print $4}')
  sleep 1
  tap "$win" space
  for _ in $(seq 200); do
    [ "$(grep -c 'Adding Enemy to Newton' "$WORK/run/kova.log" 2>/dev/null)" -ge "$1" ] && break
    sleep 0.1
  done
  [ "$(grep -c 'Adding Enemy to Newton' "$WORK/run/kova.log")" -ge "$1" ] || fail "level 1 did not load"
  sleep 2.5  # the opening fade
}

# Holds fire until the target dies. Shots: calm before, firing while firing, kill just after
# the kill; with "bonus", also bonus once the spawn flash has gone.
fight_target() {
  shot calm
  xdotool mousedown 1
  sleep 0.35
  shot firing
  wait_stdout " adding bonus : " 15 || { xdotool mouseup 1; fail "the target did not die"; }
  xdotool mouseup 1
  sleep 0.1
  shot kill
  # In screen coordinates: the line of fire from the player (400, 300) to the target (400, 200),
  # and the target's place.
  local lane="80x200+$((X0 + 360))+$((Y0 + 110))" place="80x80+$((X0 + 360))+$((Y0 + 160))"
  local spot="60x60+$((X0 + 370))+$((Y0 + 170))" before after
  before=$(blue calm "$lane")
  after=$(blue firing "$lane")
  echo "blue pixels along the line of fire: $before calm, $after firing"
  [ "$after" -ge $((before + 4)) ] || fail "no blue shots in the line of fire ($before calm, $after firing)"
  [ "$(grep -c ' adding bullet : ' "$WORK/stdout")" -ge 6 ] || fail "fewer than six shots for a kill"
  # The burst is looked for where the level goes on after the kill: where the kill ends the
  # chain, the closing fade darkens it within a second, and a screenshot on a busy machine
  # can come later than that.
  [ "${1:-}" = bonus ] || return 0
  before=$(bright calm "$place")
  after=$(bright kill "$place")
  echo "bright pixels at the target's place: $before calm, $after after the kill"
  [ "$after" -ge $((before + 40)) ] || fail "no burst at the kill ($before calm, $after after)"
  sleep 2.1  # the spawn flash lives two seconds, the bonus eight
  shot bonus
  before=$(colourful calm "$spot")
  after=$(colourful bonus "$spot")
  echo "colourful pixels at the target's place: $before with the target, $after with the bonus"
  [ "$after" -ge $((before + 10)) ] || fail "no bonus where the target died ($before before, $after after)"
}

# wait_for SHOT SECONDS TEST...: screenshots until TEST holds for the latest one.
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
# An end screen: white lines in the lower half of a black window.
end_screen_shown() { [ "$(bright "$1" 800x200+$X0+$((Y0 + 350)))" -ge 50 ] && [ "$(mean "$1" 800x300+$X0+$Y0)" -le 5 ]; }
title_shown() { [ "$(mean "$1" 800x360+$X0+$((Y0 + 120)))" -ge 20 ]; }
# tap WINDOW KEY: held long enough for a screen that polls the key once a frame.
tap() {
  hold "$1" "$2"
  sleep 0.2
  release "$1" "$2"
}

case "$case_name" in
  fight)
    prepare_arena "${TARGET}"$'\n'"${BYSTANDER}" def/lvl2.xml
    enter_level 2
    fight_target bonus
    press "$win" Escape
    wait_for menu 10 end_screen_shown menu || fail "no Back to menu screen after Esc"
    tap "$win" Escape
    wait_for title 10 title_shown title || fail "Esc on Back to menu did not lead to the title"
    press "$win" Escape
    wait_exit 10
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Esc on the title"
    grep -qF "dead win" "$WORK/stdout" && fail "the level was won with an enemy left"
    ;;
  finish)
    prepare_arena "${TARGET}" end
    enter_level 1
    fight_target
    wait_stdout "dead win" 5 || fail "the last kill did not win the level"
    wait_for congratulations 10 end_screen_shown congratulations || fail "no congratulations screen"
    # The lines fit the window: nothing is drawn at its left and right edges.
    edges=$(($(bright congratulations 6x200+$X0+$((Y0 + 350))) + $(bright congratulations 6x200+$((X0 + 794))+$((Y0 + 350)))))
    [ "$edges" = 0 ] || fail "the congratulations lines run off the window ($edges pixels at its edges)"
    tap "$win" space
    wait_for title 10 title_shown title || fail "Space on the congratulations did not lead to the title"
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
