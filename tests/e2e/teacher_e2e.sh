#!/usr/bin/env bash
# End-to-end cases of the teacher's keys beyond the toolbar (see lib.sh for how they run).
# Cases: blank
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

case_blank() {
    start_on_pictures
    keys_show "$BLACK:ctrl+b" "$RED:ctrl+b" "$BLACK:ctrl+b" "$GREEN:Next" "$BLACK:ctrl+b" \
        "$RED:ctrl+Home"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

e2e_main "$@"
