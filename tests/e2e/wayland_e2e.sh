#!/usr/bin/env bash
# End-to-end case of the player in a Wayland session (see lib.sh: E2E_SESSION=wayland runs it in
# weston with XWayland). The player chooses X11 there, so its windows are XWayland's. XWayland
# runs rootless: the X root holds no picture, so the screen is read from the compositor's output
# (weston-screenshooter) and a window's own picture from that window.
# Cases: wayland_lesson. Not among the ctest cases yet: on the current player weston leaves its
# window unmaximised at 200 x 100 in some runs (see the README), so the case is run by hand:
#   bash tests/e2e/wayland_e2e.sh wayland_lesson build/app/kelPlayer build/cli/kelpack \
#     build/tests/e2e/e2e_set_catalogue build/tests/e2e/e2e_root_pixel build/samples/make_swf /tmp/w
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly TOOLBAR_TITLE="工具栏"

# output_shot NAME: the compositor's output into $WORK/NAME.png.
output_shot() {
    local dir=$WORK/shots
    mkdir -p "$dir"
    rm -f "$dir"/wayland-screenshot-*.png
    (cd "$dir" && timeout 20 weston-screenshooter) || return 1
    mv "$dir"/wayland-screenshot-*.png "$WORK/$1.png"
}

# pixel PNG X Y: the colour there as RRGGBB.
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info: | cut -c1-6; }

# output_is COLOUR NAME: the output, read into NAME.png, shows COLOUR at its corners, its centre
# and the top edge where weston's panel is: the window covers the whole output.
output_is() {
    output_shot "$2" || return 1
    local point
    for point in "0 0" "1023 0" "512 16" "512 384" "0 767" "1023 767"; do
        # shellcheck disable=SC2086
        [ "$(pixel "$WORK/$2.png" $point)" = "$1" ] || return 1
    done
}

# The X window with exactly this title, of the player.
x_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w" && return 0
    done
    return 1
}

has_x_window() { x_window "$1" >/dev/null; }

case_wayland_lesson() {
    start_player "$WORK/bundle"
    wait_until "the first lesson over the whole output" 30 output_is $RED first
    log "the first lesson covers weston's whole output, its panel too (first.png)"

    local toolbar geometry
    wait_until "the toolbar" 10 has_x_window "$TOOLBAR_TITLE"
    toolbar=$(x_window "$TOOLBAR_TITLE")
    geometry=$(xwininfo -id "$toolbar" | awk '/Absolute upper-left X/ {x=$4} /Width/ {w=$2}
        END {print x + w}')
    [ "$geometry" = 1024 ] || fail "the toolbar ends at x=$geometry, not at the right edge"
    # Its own picture (read from the window, as XWayland keeps it) is the toolbar's, not the
    # lesson's.
    xwd -id "$toolbar" -silent | convert xwd:- "$WORK/toolbar.png"
    [ "$(pixel "$WORK/toolbar.png" 22 230)" != $RED ] || fail "the toolbar window shows the lesson"
    # X stacks it above the player's window (xwininfo lists the topmost first; the player's
    # window is a child of the frame weston gives it).
    xwininfo -root -tree | awk -v t="$(printf '0x%x' "$toolbar")" '
        index($0, "\"Korvat教育 Lumivo播放器\"") && !main {main = NR}
        $1 == t {toolbar = NR}
        END {exit !(toolbar && main && toolbar < main)}' ||
        fail "the toolbar is not stacked above the player's window"
    if [ "$(pixel "$WORK/first.png" 1000 300)" = $RED ]; then
        log "weston shows the full-screen window over the toolbar (an unmanaged X window)"
    else
        log "the toolbar shows over the lesson in weston's output"
    fi

    # Keys from XWayland's keyboard reach the player.
    xdotool key Next
    wait_until "the second lesson" 10 output_is $GREEN second
    xdotool key Prior
    wait_until "the first lesson again" 10 output_is $RED first-again
    log "Page Down and Page Up step through the lessons"
    kill "$PLAYER_PID"
    wait "$PLAYER_PID" 2>/dev/null || true
    PLAYER_PID=""
}

export E2E_SESSION=wayland
e2e_main "$@"
