#!/usr/bin/env bash
# End-to-end cases of the teacher's keys beyond the toolbar (see lib.sh for how they run).
# Cases: blank save_screen video_pause lesson_list key_card projector (with E2E_MONITORS of two
# screens)
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly BLACK=000000
# The toolbar's frame, out at the right edge of a 1024 x 768 screen.
readonly TOOLBAR_FRAME_X=979 TOOLBAR_FRAME=404652

toolbar_seen() { is_colour $TOOLBAR_FRAME_X 384 $TOOLBAR_FRAME; }

start_on_pictures() {
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    wait_until "the toolbar out at the right edge" 10 toolbar_seen
}

# keys_show STEP...: each step "COLOUR:KEY" presses KEY and waits for the centre of the screen to
# show COLOUR, with the toolbar still seen.
keys_show() {
    local step
    for step in "$@"; do
        xdotool key "${step#*:}"
        expect_centre "${step%%:*}"
        toolbar_seen || fail "the toolbar is gone after ${step#*:}"
        log "${step#*:} -> ${step%%:*}"
    done
}

# ---- the cases ----

# With the pen (Ctrl+X), a red stroke from 300,300 to 500,300.
draw_stroke() {
    xdotool key ctrl+x
    sleep 0.5
    xdotool mousemove 300 300 mousedown 1 mousemove 400 300 mousemove 500 300 mouseup 1
    wait_until "the stroke" 10 is_colour 400 300 $RED
}

case_blank() {
    start_on_pictures
    keys_show "$BLACK:ctrl+b" "$RED:ctrl+b" "$BLACK:ctrl+b" "$GREEN:Next" "$BLACK:ctrl+b" \
        "$RED:ctrl+Home"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

pictures_saved() { find "$WORK/home/Pictures" -name '*.png' 2>/dev/null | wc -l; }
one_picture_saved() { [ "$(pictures_saved)" = 1 ]; }
picture_colour() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null; }
holds_mark_and_lesson() {
    [ "$(picture_colour "$1" 400 300)" = $RED ] && [ "$(picture_colour "$1" 512 600)" = $GREEN ]
}

case_save_screen() {
    rm -rf "${WORK:?}/home"
    start_player env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    keys_show "$GREEN:Next"
    draw_stroke
    xdotool key ctrl+s
    wait_until "one picture in \$HOME/Pictures" 10 one_picture_saved
    local picture
    picture=$(find "$WORK/home/Pictures" -name '*.png')
    log "saved $picture"
    [[ $(basename "$picture") == bundle-2-*.png ]] || fail "named $(basename "$picture")"
    # The file is there as soon as its writing begins.
    wait_until "the mark and the lesson in the picture" 10 holds_mark_and_lesson "$picture"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# A test pattern whose gradient band scrolls with every frame, 30 s, coded as lesson videos are.
make_moving_video() {
    ffmpeg -v error -y -f lavfi -i "testsrc=s=320x240:r=15:d=30" -c:v msmpeg4v2 "$WORK/lessons/$1"
}

# The left part of the screen, band included, away from the notices at the bottom centre and the
# toolbar at the right: a digest of its pixels.
video_digest() { root_xwd | convert xwd:- -crop 380x768+0+0 +repage rgb:- | md5sum; }
# Two screenshots a second apart: different while the video plays, equal while it is paused.
video_moving() {
    local before
    before=$(video_digest)
    sleep 1
    [ "$(video_digest)" != "$before" ]
}
video_still() {
    local before
    before=$(video_digest)
    sleep 1
    [ "$(video_digest)" = "$before" ]
}
digest_differs() { [ "$(video_digest)" != "$1" ]; }
# The pattern's yellow bar, right of the centre.
pattern_shown() { is_near 576 384 FFFF00; }

case_video_pause() {
    make_moving_video clip.avi
    build_bundle "$WORK/bundle" clip.avi
    start_player "$WORK/bundle"
    wait_until "the video" 30 pattern_shown
    activate "$MAIN_TITLE"
    wait_until "the video playing" 10 video_moving
    xdotool mousemove 300 300 click 1
    wait_until "the video paused by the click" 10 video_still
    log "a click paused the video"
    local paused
    paused=$(video_digest)
    xdotool key Right
    wait_until "another picture after Right" 10 digest_differs "$paused"
    video_still || fail "the video plays after Right"
    log "Right moved the paused video on, which stays paused"
    xdotool click 1
    wait_until "the video playing again after a click" 10 video_moving
    log "a second click played it again"
    # With a drawing tool chosen the overlay takes the click: a dot, and the video plays on.
    xdotool key ctrl+x
    sleep 0.5
    xdotool click 1
    wait_until "the pen's dot" 10 is_colour 300 300 $RED
    sleep 1
    video_moving || fail "a click with the pen chosen paused the video"
    log "with the pen chosen a click draws and the video plays on"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# ---- the projector: two screens side by side, as E2E_MONITORS makes them ----

# The left screen, 1024 x 768, is the primary one; the right one, 800 x 600, lies at x 1024.
readonly RIGHT_X=1024 RIGHT_W=800 RIGHT_H=600
# The top row of the writing board's banner.
readonly BANNER=A3B9CC

# on_screen left|right COLOUR: the lesson shows COLOUR in that screen's centre and the toolbar
# stands out at that screen's right edge.
on_screen() {
    if [ "$1" = left ]; then
        is_colour 512 384 "$2" && is_colour $TOOLBAR_FRAME_X 384 $TOOLBAR_FRAME
    else
        is_colour $((RIGHT_X + RIGHT_W / 2)) $((RIGHT_H / 2)) "$2" &&
            is_colour $((RIGHT_X + RIGHT_W - 45)) $((RIGHT_H / 2)) $TOOLBAR_FRAME
    fi
}
expect_on_screen() { wait_until "the lesson ($2) and the toolbar on the $1 screen" 15 on_screen "$@"; }

start_remembering() {
    start_player env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" "$WORK/bundle"
}

case_projector() {
    rm -rf "${WORK:?}/home"
    start_remembering
    expect_on_screen left $RED
    activate "$MAIN_TITLE"
    # A mark on the left screen goes with the move.
    draw_stroke
    xdotool key ctrl+z
    keys_show "$GREEN:Next"
    xdotool key ctrl+p
    expect_on_screen right $GREEN
    is_not_colour 512 384 $GREEN || fail "the lesson still shows on the left screen"
    is_not_colour 400 300 $RED || fail "the mark still shows on the left screen"
    root_xwd | convert xwd:- png:"$WORK/projector.png"
    log "on the right screen: $WORK/projector.png"
    # The writing board's banner along the right screen's bottom; the board rises there.
    wait_until "the board's banner on the right screen" 10 \
        is_colour $((RIGHT_X + 400)) $((RIGHT_H - 6)) $BANNER
    xdotool key ctrl+w
    wait_until "the board raised on the right screen" 10 \
        is_colour $((RIGHT_X + 400)) $((RIGHT_H - 109)) $BANNER
    # The keys still reach the player.
    xdotool key Prior
    expect_on_screen right $RED
    grep -qx "Screen=$(monitor_name 2)" "$WORK/home/.config/kelplayer/kelplayer.conf" ||
        fail "the screen is not remembered: $(cat "$WORK/home/.config/kelplayer/kelplayer.conf")"
    close_player || fail "the player ended with status $?"

    log "the next start opens on the right screen"
    start_remembering
    expect_on_screen right $RED
    activate "$MAIN_TITLE"
    xdotool key ctrl+p
    expect_on_screen left $RED
    xdotool key ctrl+p
    expect_on_screen right $RED
    close_player || fail "the player ended with status $?"

    log "the right screen gone: the next start opens on the primary one"
    xrandr --delmonitor "$(monitor_name 2)"
    start_remembering
    expect_on_screen left $RED
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# The lesson list and the key card: windows of the player's own in its dark blue.
readonly CARD=202838 KEY_YELLOW=FFD840
# Within the lesson list's bottom right margin.
list_shown() { is_colour 845 700 $CARD; }
list_gone() { ! list_shown; }

case_lesson_list() {
    start_on_pictures
    # While the list is open the keys move in it, not among the lessons: Page Down selects the
    # last entry and Escape leaves the lesson as it was.
    xdotool key ctrl+l
    wait_until "the lesson list" 10 list_shown
    xdotool key Next space Escape
    wait_until "the lesson list to close" 10 list_gone
    expect_centre $RED
    xdotool key ctrl+l
    wait_until "the lesson list" 10 list_shown
    xdotool key Down Down Return
    expect_centre $BLUE
    list_gone || fail "the list is still open"
    # The keys are the player's again.
    keys_show "$GREEN:Prior"
    # A click on the first row (below the list's title) moves there, and the keys stay the
    # player's.
    xdotool key ctrl+l
    wait_until "the lesson list" 10 list_shown
    xdotool mousemove 400 147 click 1
    expect_centre $RED
    list_gone || fail "the list is still open after the click"
    keys_show "$GREEN:Next"
    expect_no_report
    close_player || fail "the player ended with status $?"
    # Remembered in the configuration folder the case gives the player.
    grep -q '=1$' "$XDG_CONFIG_HOME/kelplayer/kelplayer.conf" ||
        fail "no last lesson remembered: $(cat "$XDG_CONFIG_HOME/kelplayer/kelplayer.conf" 2>&1)"
}

# The screen as a PNG, read with XGetImage on the root window as the pixel probe reads it (xwd
# gave these windows black).
screen_png() { import -window root "png:$1"; }
# screen_count FILE RRGGBB: how many pixels of the picture are (nearly) that colour.
screen_count() {
    convert "$1" -fuzz 12% -fill '#FF00FF' -opaque "#$2" -fill black +opaque '#FF00FF' \
        -fill white -opaque '#FF00FF' -format '%[fx:round(mean*w*h)]' info:
}
# Most of the screen under the card, its keys in yellow.
card_shown() {
    screen_png "$WORK/screen.png" &&
        [ "$(screen_count "$WORK/screen.png" $CARD)" -ge 200000 ] &&
        [ "$(screen_count "$WORK/screen.png" $KEY_YELLOW)" -ge 500 ]
}
# The toolbar's frame is of a near colour.
card_gone() {
    screen_png "$WORK/screen.png" && [ "$(screen_count "$WORK/screen.png" $CARD)" -lt 20000 ]
}

case_key_card() {
    start_on_pictures
    xdotool key F1
    wait_until "the key card" 10 card_shown
    cp "$WORK/screen.png" "$WORK/key_card.png"
    log "screenshot of the card: $WORK/key_card.png"
    xdotool key Escape
    wait_until "the card to close" 10 card_gone
    expect_centre $RED
    # Any key of the player closes it and does what it does.
    xdotool key F1
    wait_until "the key card" 10 card_shown
    keys_show "$GREEN:Next"
    card_gone || fail "the card is still there"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

e2e_main "$@"
