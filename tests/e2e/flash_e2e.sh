#!/usr/bin/env bash
# End-to-end cases of Flash lesson movies as the player adjusts and shows them (see lib.sh for
# how they run).
# Cases: buttons_swf4 buttons_swf5 buttons_swf6 buttons_swf6_cws buttons_swf8_cws own_action avm2_movie
#        background_behind_metadata variable_from_first_frame
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# A 640x480 stage fills the 1024x768 screen at 1.6 times its size. The vendor's lesson movies
# carry a root clip "btt" with its own quit and full-screen buttons "quit" and "sf", which the
# player hides, and "bz", which it moves to (289.75, -218.4) in btt's space. Here btt lies at
# (100, 300) and each button is 80x40 at (0, 0), (100, 0) and (200, 0) of it.
readonly LESSON_BG=2A6E3C QUIT=D02020 SF=F08020 BZ=2040E0 BOX=FFFF00
# Button centres on the screen: where they are drawn, and where bz goes.
readonly QUIT_AT="224 512" SF_AT="384 512" BZ_AT="544 512" BZ_MOVED_AT="688 163"

# make_lesson FILE MAKE_SWF-OPTIONS...: the vendor's kind of lesson movie.
make_lesson() {
    "$MAKE_SWF" "$WORK/lessons/$1" "${@:2}" --stage 640 480 --background $LESSON_BG \
        --clip btt 100 300 \
        --clip btt/quit 0 0 --clip-rect btt/quit 0 0 80 40 $QUIT \
        --clip btt/sf 100 0 --clip-rect btt/sf 0 0 80 40 $SF \
        --clip btt/bz 200 0 --clip-rect btt/bz 0 0 80 40 $BZ
}

# "quit" and "sf" hidden, "bz" at its new place and no longer at its old one.
expect_buttons_adjusted() {
    wait_until "the movie's background" 40 is_colour 5 5 $LESSON_BG
    # shellcheck disable=SC2086 # the places are "X Y"
    {
        wait_until "bz at its new place" 30 is_colour $BZ_MOVED_AT $BZ
        is_colour $QUIT_AT $LESSON_BG || fail "quit still shows: $(colour_at $QUIT_AT)"
        is_colour $SF_AT $LESSON_BG || fail "sf still shows: $(colour_at $SF_AT)"
        is_colour $BZ_AT $LESSON_BG || fail "bz still shows at its old place: $(colour_at $BZ_AT)"
    }
}

# The lesson movies of every kind the vendor's bundles hold, one case each:
# case VERSION MAKE_SWF-OPTIONS
readonly BUTTON_CASES=(
    "buttons_swf4 4"
    "buttons_swf5 5"
    "buttons_swf6 6"
    "buttons_swf6_cws 6 --compress"
    "buttons_swf8_cws 8 --compress"
)

buttons_case() {
    make_lesson lesson.swf --version "$@"
    build_bundle "$WORK/bundle" lesson.swf
    start_player "$WORK/bundle"
    expect_buttons_adjusted
    log "SWF $1 ${2:-plain}: quit and sf hidden, bz moved"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

for spec in "${BUTTON_CASES[@]}"; do
    read -r name options <<<"$spec"
    eval "case_$name() { buttons_case $options; }"
done

# The movie's own first-frame action moves its clip "box" from (0, 0) to x 400 (screen 640),
# and the player's adjustments still act.
case_own_action() {
    make_lesson own.swf --version 6 --clip box 0 0 --clip-rect box 0 0 40 40 $BOX \
        --set-property box 0 400
    build_bundle "$WORK/bundle" red.bmp own.swf
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    expect_buttons_adjusted
    wait_until "the box where the movie's own action put it" 30 is_colour 672 32 $BOX
    is_colour 32 32 $LESSON_BG || fail "the box still shows at (0, 0): $(colour_at 32 32)"
    log "the movie's own action moved its box; quit and sf hidden, bz moved"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# An ActionScript 3 movie is served as it is and shows; its clips cannot be reached, so its
# buttons stay where the movie puts them (which also shows that they are drawn at all).
case_avm2_movie() {
    make_lesson as3.swf --avm2 --version 10
    build_bundle "$WORK/bundle" as3.swf
    start_player "$WORK/bundle"
    wait_until "the movie's background" 40 is_colour 5 5 $LESSON_BG
    # shellcheck disable=SC2086 # the places are "X Y"
    {
        wait_until "quit" 30 is_colour $QUIT_AT $QUIT
        is_colour $SF_AT $SF || fail "sf does not show: $(colour_at $SF_AT)"
        is_colour $BZ_AT $BZ || fail "bz does not show at its place: $(colour_at $BZ_AT)"
    }
    log "an AVM2 movie shows, its buttons as it placed them"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# Later authoring tools write FileAttributes and a long Metadata tag ahead of the colour.
case_background_behind_metadata() {
    "$MAKE_SWF" "$WORK/lessons/tagged.swf" --stage 640 480 --background CCFF00 --metadata 400 \
        --rect 0 0 320 240 $BOX
    build_bundle "$WORK/bundle" tagged.swf
    start_player "$WORK/bundle"
    wait_until "the rectangle" 40 is_colour 256 192 $BOX
    is_colour 1000 700 CCFF00 || fail "the declared colour does not show: $(colour_at 1000 700)"
    log "the colour declared behind a long Metadata tag shows"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# An AVM1 movie that asks for the FLV file at once, in its first frame, as the vendor's FLV player
# does: the player's SetVariable reaches it through the bridge, which comes later, and its text
# field bound to movieq shows the lesson address of the FLV shown before ("kel://lesson/clip.flv"
# instead of "q"; the field is wide enough for it).
case_variable_from_first_frame() {
    make_video clip.flv 2080E0 flv1 libmp3lame
    "$MAKE_SWF" "$WORK/lessons/asks.swf" --stage 640 480 --background 000000 \
        --text 20 20 _sans 32 $BOX "q                        " --bind movieq \
        --fscommand flvplay flvplay
    build_bundle "$WORK/bundle" clip.flv asks.swf
    start_player "$WORK/bundle"
    wait_until "the video" 40 is_near 512 384 2080E0
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the movie's background" 40 is_colour 1000 700 000000
    wait_until "the FLV's address in the movie's text field" 30 \
        has_colour_count 0 0 1000 140 $BOX 1500
    log "the movie's first-frame request was answered: $(count_colour 0 0 1000 140 $BOX) text pixels"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

e2e_main "$@"
