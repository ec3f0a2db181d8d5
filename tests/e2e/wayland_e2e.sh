#!/usr/bin/env bash
# End-to-end cases of the player in a Wayland session (see lib.sh: E2E_SESSION=wayland runs them
# in weston, headless, with XWayland and weston's desktop shell). The player chooses X11 there,
# so its windows are XWayland's and weston is their window manager. XWayland runs rootless: the
# X root holds no picture, so the screen is read from the compositor's output
# (weston-screenshooter) and a window's own picture from that window (xwd -id).
# Cases: lesson pen. Skipped (status 77) where weston or XWayland is not installed.
#
# weston's headless backend has no seat: no pointer, no keyboard of its own. Keys and the pointer
# come through XWayland's test extension (XTEST) as xdotool sends them, except `xdotool
# mousemove`, which moves the pointer with the core protocol's warp: XWayland 22.1 ends on a warp
# when the compositor gave it no seat. The pointer is moved relatively (XTEST) instead.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly TOOLBAR_TITLE="工具栏"
readonly OVERLAY_NAME="kelPlayer annotation overlay"
readonly SURFACE_NAME="kelPlayer annotation surface"
# The toolbar's "next" button, on the screen.
readonly BUTTON_X=1001 NEXT_Y=213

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

# Where the player's window is and what weston made of it, for a failure's message.
player_window_state() {
    local w
    w=$(x_window "$MAIN_TITLE") || { echo "no player window"; return 0; }
    echo "the player's window $(xwininfo -id "$w" | awk '/-geometry/ {print $2}')," \
        "$(xprop -id "$w" _NET_WM_STATE)"
}

# shows_lesson COLOUR NAME: as output_is, failing the case with the player window's state.
shows_lesson() {
    wait_for "the lesson" 30 output_is "$1" "$2" ||
        fail "the output does not show the lesson ($1) over all of it ($2.png);" \
            "$(player_window_state); weston's log: $WORK/weston.log"
}

# The viewable top-level window named exactly so whose rectangle holds the point X Y, as
# "ID LEFT TOP".
named_window_at() {
    xwininfo -root -tree | awk -v name="\"$1\":" -v x="$2" -v y="$3" '
        $2 " " $3 " " $4 == name {
            split($6, g, /[x+]/)
            if (x >= g[3] && x < g[3] + g[1] && y >= g[4] && y < g[4] + g[2]) {
                print $1, g[3], g[4]
                exit
            }
        }'
}

viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

overlay_mapped() {
    local found
    found=$(named_window_at "$OVERLAY_NAME" 0 0)
    [ -n "$found" ] && viewable "${found%% *}"
}

# surface_colour X Y: the colour at that point of the screen in the picture of the marks' own
# window there (the surface is cut into panes, each a window).
surface_colour() {
    local id left top
    read -r id left top <<<"$(named_window_at "$SURFACE_NAME" "$1" "$2")"
    [ -n "$id" ] || return 1
    xwd -id "$id" -silent | convert xwd:- "$WORK/pane.png" || return 1
    pixel "$WORK/pane.png" $(($1 - left)) $(($2 - top))
}
surface_shows() { [ "$(surface_colour "$1" "$2")" = "$3" ]; }

# The pointer's place as "X Y".
pointer_place() { xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/'; }

# pointer_to X Y: moves the pointer there through XTEST, relative to where it is.
pointer_to() {
    local x y
    read -r x y <<<"$(pointer_place)"
    xdotool mousemove_relative -- $(($1 - x)) $(($2 - y))
    [ "$(pointer_place)" = "$1 $2" ] || fail "the pointer is at $(pointer_place), not at $1 $2"
}

case_lesson() {
    start_player "$WORK/bundle"
    shows_lesson $RED first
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
    xwininfo -root -tree | awk -v t="$(printf '0x%x' "$toolbar")" -v title="\"$MAIN_TITLE\"" '
        index($0, title) && !main {main = NR}
        $1 == t {toolbar = NR}
        END {exit !(toolbar && main && toolbar < main)}' ||
        fail "the toolbar is not stacked above the player's window"
    # weston composites XWayland's override-redirect windows in a layer below its full-screen
    # layer: the output shows the lesson where the toolbar is (see the README).
    if [ "$(pixel "$WORK/first.png" 1000 300)" = $RED ]; then
        log "weston shows the full-screen window over the toolbar (an override-redirect window)"
    else
        log "the toolbar shows over the lesson in weston's output"
    fi

    # Keys from XWayland's keyboard reach the player.
    xdotool key Next
    shows_lesson $GREEN second
    xdotool key Prior
    shows_lesson $RED first-again
    log "Page Down and Page Up step through the lessons"

    # XWayland gives the pointer's input to the topmost X window: a click on the toolbar's
    # "next" button steps the lesson, seen or not.
    pointer_to $BUTTON_X $NEXT_Y
    xdotool click 1
    shows_lesson $GREEN clicked
    log "a click on the toolbar's next button steps the lesson"
    kill "$PLAYER_PID"
    wait "$PLAYER_PID" 2>/dev/null || true
    PLAYER_PID=""
}

# A pen stroke drawn with XWayland's pointer: Ctrl+X chooses the pen, a drag from 300,300 to
# 400,300 over the green lesson leaves a red line 5 pixels wide in the marks' own windows.
case_pen() {
    start_player "$WORK/bundle"
    shows_lesson $RED first
    xdotool key Next
    shows_lesson $GREEN second
    xdotool key ctrl+x
    wait_until "the overlay to take the mouse" 10 overlay_mapped

    pointer_to 300 300
    xdotool mousedown 1
    pointer_to 350 300
    pointer_to 400 300
    xdotool mouseup 1
    wait_until "the stroke in the marks' window" 10 surface_shows 350 300 $RED
    local y red=0
    for y in $(seq 290 310); do
        [ "$(surface_colour 350 "$y")" = $RED ] && red=$((red + 1))
    done
    [ $red = 5 ] || fail "the stroke is $red pixels wide at x=350, not 5"
    local x
    for x in 300 400; do
        surface_shows $x 300 $RED || fail "the stroke does not reach $x,300"
    done
    cp "$WORK/pane.png" "$WORK/stroke.png"
    display_answers || fail "XWayland ended"
    log "a red stroke 5 pixels wide from 300,300 to 400,300 in the marks' window (stroke.png)"

    output_shot output-stroke || fail "no screenshot of the output"
    if [ "$(pixel "$WORK/output-stroke.png" 350 300)" = $RED ]; then
        log "the stroke shows in weston's output"
    else
        log "weston shows the full-screen window over the marks (override-redirect windows)" \
            "(output-stroke.png)"
    fi
    kill "$PLAYER_PID"
    wait "$PLAYER_PID" 2>/dev/null || true
    PLAYER_PID=""
}

if ! command -v weston >/dev/null || ! command -v Xwayland >/dev/null ||
    ! command -v weston-screenshooter >/dev/null; then
    echo "weston or XWayland is not installed: the Wayland cases are skipped"
    exit 77
fi
export E2E_SESSION=wayland
e2e_main "$@"
