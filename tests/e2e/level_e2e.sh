#!/usr/bin/env bash
# A level as a new player meets it: Space on the title, the loading lines, the red title
# over the lifting veil, the scene with its bars and HUD, the movement keys moving the view,
# Esc back to the menu, Esc to quit; and the log's per-level lines in order.
source "$(dirname "$0")/lib.sh"

start_x 800x600
prepare_run_dir
start_game
answer_start_question Escape
win=$(find_window Kova) || fail "no game window"
start_level "$win"

# The title stands in red above the player, in the upper part of the view, while the veil lifts.
red_title() {
  local r
  r=$(convert "$WORK/$1.png" -crop 700x70+50+120 -fx 'r>0.6&&g<0.3&&b<0.3?1:0' -format '%[fx:int(1000*mean)]' info:)
  [ "$r" -ge 2 ]
}
wait_for fading 10 red_title fading || fail "no red level title over the veil"
# The enemies of level 1 come for the player meanwhile: no waiting longer than the fade needs.
sleep 2.5  # the opening fade
wait_screen scene 800x400+0+100 20 255 10 || fail "no scene after the opening fade"
# Walking forward moves the view: w held until it has.
moved() {
  local difference
  difference=$(compare -metric AE -fuzz 10% "$WORK/scene.png" "$WORK/moved.png" null: 2>&1 || true)
  [ "${difference%% *}" -gt 20000 ]
}
hold_until "$win" w 20 shows moved moved || fail "the view did not move"
# Letterbox bars: 30 black rows at the top and the bottom (the HUD text stands over them).
[ "$(mean scene 800x4+0+598)" -le 2 ] || fail "no bottom bar"
[ "$(mean scene 60x4+200+0)" -le 2 ] || fail "no top bar"
[ "$(mean scene 800x400+0+100)" -ge 20 ] || fail "no scene"
# The HUD: "Life" at the upper right, the red dash value at the lower left.
[ "$(mean scene 80x25+700+10)" -ge 10 ] || fail "no Life on the HUD"
read -r red _ _ <<<"$(convert "$WORK/scene.png" -crop 100x25+100+570 -fx 'r>0.6&&g<0.3?1:0' \
  -format '%[fx:int(1000*mean)] 0 0' info:)"
[ "$red" -ge 5 ] || fail "no red dash value on the HUD"

# Esc in a level is a key event, which no frame misses.
press "$win" Escape
# The screen goes black, then the menu line shows.
wait_screen backmenu 800x300+0+100 0 3 20 || fail "the level did not fade out"
wait_screen backmenu 700x40+50+430 5 255 20 || fail "no Back to menu line"
hold_until "$win" Escape 20 shows title mean_within title 800x300+0+150 20 255 || fail "no title screen after the menu line"
press "$win" Escape
wait_exit 20
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"

log="$WORK/run/kova.log"
expected=(
  $'- kova \tlog : Loading new level !'
  $'- kova \tlog : Newton Creation Success !'
  $'- kova \tlog : Skybox Loading Success !'
  $'- kova \tlog : Xml Definition parsing Success ! [ loading lvl in def/lvl1.xml ]!'
  $'- kova \tlog : DMF loading Success !'
  $'- kova \tlog : Creating Enemy List!'
  $'- kova \tlog : Creating Static PStm List!'
  $'- kova \tlog : Creating Preset PStm List!'
  $'- kova \tlog : Adding Player to Newton !'
  $'- kova \tlog : Adding Enemy to Newton !'
  $'- kova \tEND : Closing Application !'
)
line=0
for want in "${expected[@]}"; do
  found=$(tail -n +$((line + 1)) "$log" | grep -nxF -e "$want" | head -n1 | cut -d: -f1)
  [ -n "$found" ] || fail "log line missing or out of order: $want"
  line=$((line + found))
done
echo "PASS: level"
