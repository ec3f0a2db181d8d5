#!/usr/bin/env bash
# End-to-end cases of the player in a Wayland session (see lib.sh: E2E_SESSION=wayland runs them
# headless with XWayland, under the compositor E2E_COMPOSITOR names: weston with its desktop
# shell, or GNOME's mutter). The player chooses X11 there, so its windows are XWayland's and the
# compositor is their window manager. XWayland runs rootless: the X root holds no picture, so the
# screen is read from the compositor's output (weston-screenshooter; mutter's screen cast) and a
# window's own picture from that window (xwd -id).
# Cases: lesson pen board. Skipped (status 77) where the compositor, XWayland or the means of reading
# the output is not installed.
#
# Headless there is no keyboard or mouse (weston's headless backend has no seat at all). Keys and
# the pointer come through XWayland's test extension (XTEST) as xdotool sends them, except
# `xdotool mousemove`, which moves the pointer with the core protocol's warp: XWayland 22.1 ends
# on a warp when weston gave it no seat. The pointer is moved relatively (XTEST) instead.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly TOOLBAR_TITLE="工具栏"
readonly OVERLAY_NAME="kelPlayer annotation overlay"
readonly SURFACE_NAME="kelPlayer annotation surface"
readonly BOARD_TITLE="电子板书"
# The board's top, raised (its 109 rows) and lowered (its banner's 6 rows) on a 768-row screen.
readonly BOARD_RAISED=659 BOARD_LOWERED=762
# The toolbar's "next" button, on the screen.
readonly BUTTON_X=1001 NEXT_Y=213
readonly COMPOSITOR=${E2E_COMPOSITOR:-weston}

# Whether the compositor shows XWayland's override-redirect windows (the toolbar, the marks, the
# board) over a full-screen window: mutter does; weston composites them below (see the README).
shows_tools() { [ "$COMPOSITOR" = mutter ]; }

# pixel PNG X Y: the colour there as RRGGBB.
pixel() { convert "$1" -format "%[hex:u.p{$2,$3}]" info: | cut -c1-6; }

# output_is COLOUR NAME: the output, read into NAME.png, shows COLOUR at its corners, its centre
# and the top edge where weston's panel is: the window covers the whole output. The bottom
# corners are read above the board's banner (its top 6 pixels, where the compositor shows it) and
# the shadow mutter gives it.
output_is() {
    output_shot "$2" || return 1
    local point
    for point in "0 0" "1023 0" "512 16" "512 384" "0 740" "1023 740"; do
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

# Where the player's window is and what the compositor made of it, for a failure's message.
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
            "$(player_window_state); the compositor's log: $WORK/$COMPOSITOR.log"
}

# geometry WINDOW: the window's place and size on the screen, as "LEFT TOP WIDTH HEIGHT".
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}'
}

# in_output WINDOW NAME: the output, read into NAME-output.png, shows the window's own picture
# (NAME.png) where the window is, to within a few pixels. The toolbar is see-through between its
# buttons (black in its own picture, the lesson in the output): only what is not black is
# compared, which must be at least a third of the window.
in_output() {
    local left top width height area drawn differ
    read -r left top width height <<<"$(geometry "$1")"
    xwd -id "$1" -silent | convert xwd:- "$WORK/$2.png" || return 1
    output_shot "$2-output" || return 1
    area=$((width * height))
    convert "$WORK/$2.png" -fill white +opaque black -colorspace gray "$WORK/$2-mask.png"
    drawn=$(convert "$WORK/$2-mask.png" -format '%[fx:round(mean*w*h)]' info:)
    [ "$drawn" -ge $((area / 3)) ] || fail "the own picture of the $2 is mostly black ($2.png)"
    convert "$WORK/$2-output.png" -crop "${width}x$height+$left+$top" +repage "$WORK/$2-mask.png" \
        -compose multiply -composite "$WORK/$2-shown.png"
    differ=$(compare -metric AE -fuzz 4% "$WORK/$2-shown.png" "$WORK/$2.png" null: 2>&1) || true
    [ "${differ%%.*}" -le $((area / 100)) ] 2>/dev/null
}

board_top_is() { [ "$(geometry "$1" | cut -d' ' -f2)" = "$2" ]; }

# output_at X Y COLOUR NAME: the output, read into NAME.png, shows COLOUR at X,Y.
output_at() { output_shot "$4" && [ "$(pixel "$WORK/$4.png" "$1" "$2")" = "$3" ]; }

# red_across PNG X: how many pixels of the column X, from y=290 to 310, are red.
red_across() {
    convert "$1" -crop "1x21+$2+290" +repage txt:- | grep -c "#$RED" || true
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

# Ends the player at the end of a case; closing it by its keys is checked in the X11 cases.
stop_player() {
    kill "$PLAYER_PID"
    wait "$PLAYER_PID" 2>/dev/null || true
    PLAYER_PID=""
}

case_lesson() {
    start_player "$WORK/bundle"
    shows_lesson $RED first
    log "the first lesson covers $COMPOSITOR's whole output (first.png)"

    local toolbar left width
    wait_until "the toolbar" 10 has_x_window "$TOOLBAR_TITLE"
    toolbar=$(x_window "$TOOLBAR_TITLE")
    read -r left _ width _ <<<"$(geometry "$toolbar")"
    [ $((left + width)) = 1024 ] ||
        fail "the toolbar ends at x=$((left + width)), not at the right edge"
    # Its own picture (read from the window, as XWayland keeps it) is the toolbar's, not the
    # lesson's.
    xwd -id "$toolbar" -silent | convert xwd:- "$WORK/toolbar.png"
    [ "$(pixel "$WORK/toolbar.png" 22 230)" != $RED ] || fail "the toolbar window shows the lesson"
    # X stacks it above the player's window (xwininfo lists the topmost first; the player's
    # window may be a child of a frame the compositor gives it).
    xwininfo -root -tree | awk -v t="$(printf '0x%x' "$toolbar")" -v title="\"$MAIN_TITLE\"" '
        index($0, title) && !main {main = NR}
        $1 == t {toolbar = NR}
        END {exit !(toolbar && main && toolbar < main)}' ||
        fail "the toolbar is not stacked above the player's window"
    if shows_tools; then
        wait_until "the toolbar in $COMPOSITOR's output" 10 in_output "$toolbar" toolbar
        log "the toolbar shows over the lesson at the right edge in $COMPOSITOR's output" \
            "(toolbar-output.png)"
    # weston composites XWayland's override-redirect windows in a layer below its full-screen
    # layer: the output shows the lesson where the toolbar is (see the README).
    elif [ "$(pixel "$WORK/first.png" 1000 300)" = $RED ]; then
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
    stop_player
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
    if shows_tools; then
        for x in 300 350 400; do
            red=$(red_across "$WORK/output-stroke.png" $x)
            [ "$red" = 5 ] || fail "the output shows the stroke $red pixels wide at x=$x, not 5" \
                "(output-stroke.png)"
        done
        log "the stroke shows in $COMPOSITOR's output, 5 pixels wide (output-stroke.png)"
    elif [ "$(pixel "$WORK/output-stroke.png" 350 300)" = $RED ]; then
        log "the stroke shows in weston's output"
    else
        log "weston shows the full-screen window over the marks (override-redirect windows)" \
            "(output-stroke.png)"
    fi
    stop_player
}

# The writing board raised over the first lesson by Ctrl+W, and lowered again to its banner.
case_board() {
    start_player "$WORK/bundle"
    shows_lesson $RED first
    local board
    wait_until "the board" 10 has_x_window "$BOARD_TITLE"
    board=$(x_window "$BOARD_TITLE")
    xdotool key ctrl+w
    wait_until "the raised board" 10 board_top_is "$board" $BOARD_RAISED
    if shows_tools; then
        wait_until "the board in $COMPOSITOR's output" 10 in_output "$board" board
        log "Ctrl+W raised the board over the lesson in $COMPOSITOR's output (board-output.png)"
    else
        output_shot board-output || fail "no screenshot of the output"
        if [ "$(pixel "$WORK/board-output.png" 512 700)" = $RED ]; then
            log "weston shows the full-screen window over the raised board (board-output.png)"
        else
            log "the raised board shows over the lesson in weston's output (board-output.png)"
        fi
    fi
    xdotool key ctrl+w
    wait_until "the lowered board" 10 board_top_is "$board" $BOARD_LOWERED
    wait_until "the lesson where the raised board was" 10 output_at 512 700 $RED lowered
    log "Ctrl+W lowered it again: the output shows the lesson there (lowered.png)"
    stop_player
}

# What the compositor's session needs: mutter's output is read through its screen cast
# (PipeWire, GStreamer's PipeWire source, Python's GObject bindings for the D-Bus calls).
if [ "$COMPOSITOR" = mutter ]; then
    needed=(mutter dbus-run-session pipewire wireplumber gst-launch-1.0)
else
    needed=(weston weston-screenshooter)
fi
for command in Xwayland "${needed[@]}"; do
    command -v "$command" >/dev/null ||
        { echo "$command is not installed: the cases under $COMPOSITOR are skipped"; exit 77; }
done
if [ "$COMPOSITOR" = mutter ] && { ! gst-inspect-1.0 pipewiresrc >/dev/null 2>&1 ||
    ! /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null; }; then
    echo "GStreamer's PipeWire source or Python's GObject bindings are missing:" \
        "the cases under mutter are skipped"
    exit 77
fi
export E2E_SESSION=wayland
e2e_main "$@"
