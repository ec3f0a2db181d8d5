# shellcheck shell=bash
# Shared by the end-to-end case scripts: each defines functions case_NAME and ends with
# `e2e_main "$@"`. The real player runs on bundles built by kelpack around the freshly built
# kelPlayer, each case on its own virtual display with openbox, driven with xdotool and checked
# pixel by pixel. Every wait polls a condition until a deadline.
#
# Usage of a case script: SCRIPT CASE KELPLAYER KELPACK SET_CATALOGUE ROOT_PIXEL MAKE_SWF WORKDIR
# Cases listed in E2E_HEADLESS_CASES run without a display; with E2E_SESSION=wayland a case runs
# in a headless Wayland session with XWayland instead of Xvfb with openbox, under the compositor
# E2E_COMPOSITOR names: weston (the default) or mutter (GNOME's).
set -euo pipefail
export LC_ALL=C.UTF-8

E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly E2E_LIB_DIR

readonly MAIN_TITLE="Korvat教育 Lumivo播放器"
readonly APP_TITLE="Korvat教育 - Lumivo播放器"
readonly RED=FF0000 GREEN=00FF00 BLUE=0000FF

log() { echo "[$CASE] $*"; }

# The screen as an XWD image on stdout. xwd walks the window tree first and fails when a window
# goes away meanwhile (a program starting or ending one): it is tried again.
root_xwd() {
    local attempt
    for attempt in 1 2 3; do
        if xwd -root -silent -out "$WORK/root.xwd" 2>/dev/null; then
            cat "$WORK/root.xwd"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

fail() {
    echo "FAIL [$CASE]: $*" >&2
    if [ -n "${DISPLAY:-}" ] && [ "${E2E_SESSION:-x11}" = wayland ]; then
        echo "player ${PLAYER_PID:-none}" \
            "$(kill -0 "${PLAYER_PID:-0}" 2>/dev/null && echo running || echo "not running")" >&2
        output_shot failure 2>/dev/null && echo "screenshot: $WORK/failure.png" >&2
    elif [ -n "${DISPLAY:-}" ]; then
        echo "centre colour $(colour_at 512 384 2>&1); player ${PLAYER_PID:-none}" \
            "$(kill -0 "${PLAYER_PID:-0}" 2>/dev/null && echo running || echo "not running")" >&2
        root_xwd | convert xwd:- png:"$WORK/failure.png" 2>/dev/null &&
            echo "screenshot: $WORK/failure.png" >&2
    fi
    [ -s "$WORK/stderr.log" ] && sed 's/^/player stderr: /' "$WORK/stderr.log" >&2
    [ -s "$WORK/openbox.log" ] && sed 's/^/openbox: /' "$WORK/openbox.log" >&2
    exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for DESCRIPTION SECONDS COMMAND...: polls COMMAND until it succeeds (status 0) or time
# runs out (status 1).
wait_for() {
    local deadline=$(($(now_ms) + $2 * 1000))
    shift 2
    until "$@"; do
        [ "$(now_ms)" -lt $deadline ] || return 1
        sleep 0.02
    done
}

# wait_until DESCRIPTION SECONDS COMMAND...: as wait_for, but failing the case on time-out.
wait_until() {
    wait_for "$@" || fail "timed out waiting for $1"
}

colour_at() { "$ROOT_PIXEL" "$1" "$2"; }
is_colour() { [ "$(colour_at "$1" "$2")" = "$3" ]; }

# near RRGGBB RRGGBB [TOLERANCE]: every channel within the tolerance (video is decoded, scaled
# and converted, so its colours move a little).
near() {
    local i d
    for i in 0 2 4; do
        d=$((16#${1:i:2} - 16#${2:i:2}))
        [ "${d#-}" -le "${3:-24}" ] || return 1
    done
}
is_near() { near "$(colour_at "$1" "$2")" "$3"; }

# count_colour X Y W H RRGGBB: how many pixels of that screen area are (nearly) that colour.
count_colour() {
    root_xwd | convert xwd:- -crop "$3x$4+$1+$2" +repage -fuzz 12% \
        -fill '#FF00FF' -opaque "#$5" -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
        -format '%[fx:round(mean*w*h)]' info:
}
has_colour_count() { [ "$(count_colour "$1" "$2" "$3" "$4" "$5")" -ge "$6" ]; }

# No error report comes up within a few seconds.
expect_no_report() {
    ! wait_for "an error report" 3 has_window "$APP_TITLE" || fail "an error report came up"
}

# The web engine's processes of the running player.
engine_processes() { pgrep -c -P "$PLAYER_PID" QtWebEngine || true; }
is_not_colour() { [ "$(colour_at "$1" "$2")" != "$3" ]; }
expect_centre() { wait_until "the centre of the screen to show $1" 10 is_colour 512 384 "$1"; }

# The bare Flash panel in front: white, with its caption in black across the middle.
caption_shown() {
    is_colour 20 20 FFFFFF && is_colour 1000 740 FFFFFF || return 1
    local text
    text=$(count_colour 300 350 424 70 000000)
    [ "$text" -ge 200 ] && [ "$text" -le 10000 ]
}

# A listener on a free port of 127.0.0.1 that accepts for a minute at most, its port in PORT; each
# connection it took is a line in $WORK/connections.
start_listener() {
    : >"$WORK/connections"
    timeout 60 python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print(s.getsockname()[1], flush=True)
while True:
    s.accept()[0].close()
    with open(sys.argv[1], "a") as log:
        log.write("connection\n")
' "$WORK/connections" >"$WORK/port" &
    LISTENER_PID=$!
    wait_until "the listener" 5 test -s "$WORK/port"
    PORT=$(cat "$WORK/port")
}
stop_listener() { kill "$LISTENER_PID" 2>/dev/null || true; wait "$LISTENER_PID" 2>/dev/null || true; }

# ---- preparation, outside the virtual display ----

make_picture() { convert -size 64x48 "xc:#$2" "BMP3:$WORK/lessons/$1"; }

# A video of one colour with a tone, 10 s: make_video FILE COLOUR VIDEO-CODEC AUDIO-CODEC.
make_video() {
    ffmpeg -v error -y -f lavfi -i "color=c=0x$2:s=320x240:d=10:r=15" -f lavfi \
        -i "sine=f=440:d=10" -c:v "$3" -c:a "$4" -ar 22050 "$WORK/lessons/$1"
}

# build_bundle OUT FILE...: a bundle of the given lesson files, in this order, replacing OUT
# (cases build over the bundle that prepare made).
build_bundle() {
    local out=$1 first=1 file
    shift
    {
        printf '{"lessons": ['
        for file in "$@"; do
            [ $first = 1 ] || printf ', '
            first=0
            printf '{"file": "%s"}' "$file"
        done
        printf ']}\n'
    } >"$WORK/lessons/manifest.json"
    "$KELPACK" build "$WORK/lessons/manifest.json" --player "$WORK/kelPlayer" -o "$out" --force \
        >/dev/null
}

prepare() {
    rm -rf "$WORK"
    mkdir -p "$WORK/lessons" "$WORK/tmp"
    cp "$PLAYER" "$WORK/kelPlayer"
    make_picture red.bmp $RED
    make_picture green.bmp $GREEN
    make_picture blue.bmp $BLUE
    build_bundle "$WORK/bundle" red.bmp green.bmp blue.bmp
}

# ---- inside the virtual display ----

# A new virtual display can refuse its first connections for a moment while other displays of
# the machine come and go ("could not connect to display"); every case waits until it answers.
display_answers() { xprop -root >/dev/null 2>&1; }

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# E2E_MONITORS="WxH+X+Y ..." splits the virtual display into these screens, as RandR monitors named
# KEL-1, KEL-2, ... (Qt sees each as a screen; the first holds the display's output and is the
# primary one). Xvfb's own screens side by side are not possible: with +xinerama it puts them
# all at the origin. Xvfb then keeps its settings when its last client goes (-noreset), or the
# monitors would go with the xrandr that made them.
monitor_name() { echo "KEL-$1"; }
virtual_size() {
    local monitor width=0 height=0 w h x y
    for monitor in $E2E_MONITORS; do
        IFS='x+' read -r w h x y <<<"$monitor"
        [ $((x + w)) -gt $width ] && width=$((x + w))
        [ $((y + h)) -gt $height ] && height=$((y + h))
    done
    echo "${width}x$height"
}
set_monitors() {
    [ -n "${E2E_MONITORS:-}" ] || return 0
    local monitor n=0 w h x y output=screen
    for monitor in $E2E_MONITORS; do
        n=$((n + 1))
        IFS='x+' read -r w h x y <<<"$monitor"
        # About 96 dpi.
        xrandr --setmonitor "$(monitor_name $n)" "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y" \
            $output >/dev/null
        output=none
    done
    [ "$(xrandr --listmonitors | head -n 1)" = "Monitors: $n" ] ||
        fail "the display is not split into $n screens: $(xrandr --listmonitors)"
}

# E2E_WINDOW_MANAGER=none runs a case without a window manager.
has_wm() { [ "${E2E_WINDOW_MANAGER:-openbox}" != none ]; }

wm_running_or_ended() { wm_running || ! kill -0 "$WM_PID" 2>/dev/null; }

# On a machine where other virtual displays come and go, a new display's first connections can
# fail for a moment ("Failed to open the display"): a window manager that ended so is started
# again.
start_wm() {
    has_wm || return 0
    local deadline=$(($(now_ms) + 30000))
    while :; do
        openbox --sm-disable >>"$WORK/openbox.log" 2>&1 &
        WM_PID=$!
        wait_for "the window manager" 30 wm_running_or_ended
        wm_running && return 0
        [ "$(now_ms)" -lt $deadline ] || fail "timed out waiting for the window manager"
        log "the window manager ended at its start; starting it again"
        sleep 0.2
    done
}

PLAYER_PID=""
START_MS=0

# start_player COMMAND...: the bundle, or a command that runs it (env VAR=... BUNDLE).
start_player() {
    START_MS=$(now_ms)
    "$@" 2>>"$WORK/stderr.log" &
    PLAYER_PID=$!
}

player_running() { kill -0 "$PLAYER_PID" 2>/dev/null; }
player_ended() { ! player_running; }

# The player's visible window with exactly this title.
window_titled() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$PLAYER_PID" --name Lumivo 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
has_window() { window_titled "$1" >/dev/null; }
lacks_window() { ! has_window "$1"; }

# Gives the window the keyboard focus, so that keys go where a teacher's would.
# xdotool's wait for the activation reads the active window, which is briefly none while the
# window manager hands the focus over; that read's BadWindow ends xdotool, so it is tried again.
activate() {
    wait_until "the window \"$1\"" 10 has_window "$1"
    local attempt
    for attempt in 1 2 3; do
        timeout 10 xdotool windowactivate --sync "$(window_titled "$1")" >/dev/null && return 0
    done
    fail "could not activate \"$1\""
}

# Waits for the first lesson and reports how long the player took from its start.
await_first_lesson() {
    expect_centre "$1"
    export STARTUP_MS=$(($(now_ms) - START_MS))
}

# close_player [TITLE]: closes the player as a user does (Alt+F4 through the window manager) on
# its main window (titled TITLE, by default the Chinese one); returns its status.
# openbox closes the window it has focused; when the key lands before it has taken the focus
# over from activation, the key closes nothing, so the user's gesture is repeated.
close_player() {
    local attempt
    for attempt in 1 2 3; do
        activate "${1:-$MAIN_TITLE}"
        xdotool key alt+F4
        wait_for "the player to end" 3 player_ended && break
        log "Alt+F4 attempt $attempt left the player running"
    done
    wait_until "the player to end" 10 player_ended
    local status=0
    wait "$PLAYER_PID" || status=$?
    PLAYER_PID=""
    return $status
}

cleanup() {
    local pid
    for pid in "$PLAYER_PID" "${WM_PID:-}" "${WIREPLUMBER_PID:-}" "${PIPEWIRE_PID:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    return 0
}

# in_weston COMMAND...: runs COMMAND in a Wayland session of its own: weston with its headless
# backend, its pixman renderer (so that weston-screenshooter can read the output, which --debug
# allows), its desktop shell and XWayland, whose display becomes DISPLAY. weston is the window
# manager of XWayland's windows; what it does with them (its "xwm-wm-x11" log) is in weston.log.
in_weston() {
    export XDG_RUNTIME_DIR=$WORK/runtime XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=kel-e2e-$$
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    local size=${E2E_SCREEN:-1024x768}
    weston --backend=headless-backend.so --use-pixman --width="${size%x*}" --height="${size#*x}" \
        --xwayland --socket="$WAYLAND_DISPLAY" --idle-time=0 --debug --log="$WORK/weston.log" \
        --logger-scopes=log,xwm-wm-x11 >"$WORK/weston.err" 2>&1 &
    local weston=$! status=0
    if ! wait_for "XWayland's display" 20 grep -q 'xserver listening on display' "$WORK/weston.log"; then
        kill $weston
        fail "weston did not start XWayland: $(tail -n 5 "$WORK/weston.log" "$WORK/weston.err")"
    fi
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log")
    export DISPLAY
    "$@" || status=$?
    kill $weston
    wait $weston || true
    return $status
}

# in_mutter COMMAND...: runs COMMAND in a Wayland session of GNOME's compositor: mutter, headless
# with a virtual monitor, on a session bus of its own, with XWayland, whose display mutter gives
# COMMAND. mutter is the window manager of XWayland's windows. COMMAND's output would be mixed
# with mutter's messages (mutter.log): it goes to session.log, shown when the session ends.
in_mutter() {
    export XDG_RUNTIME_DIR=$WORK/runtime XDG_SESSION_TYPE=wayland E2E_SESSION_LOG=$WORK/session.log
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    local status=0
    dbus-run-session -- mutter --headless --wayland --virtual-monitor "${E2E_SCREEN:-1024x768}" \
        --wayland-display="kel-e2e-$$" -- "$@" >"$WORK/mutter.log" 2>&1 || status=$?
    if [ -f "$E2E_SESSION_LOG" ]; then
        cat "$E2E_SESSION_LOG"
    else
        echo "FAIL [$CASE]: mutter did not start the case: $(tail -n 5 "$WORK/mutter.log")" >&2
    fi
    return $status
}

# mutter's output is read through its screen cast, whose streams are PipeWire's: PipeWire and
# its session manager (which links the stream to its reader) run in the session.
start_screen_cast() {
    pipewire >"$WORK/pipewire.log" 2>&1 &
    PIPEWIRE_PID=$!
    wait_until "PipeWire" 10 test -S "$XDG_RUNTIME_DIR/pipewire-0"
    # WirePlumber keeps its state in the case's folder, never the user's.
    XDG_STATE_HOME=$WORK/state wireplumber >"$WORK/wireplumber.log" 2>&1 &
    WIREPLUMBER_PID=$!
}

# output_shot NAME: in the Wayland session, the compositor's output into $WORK/NAME.png (XWayland's
# root holds no picture).
output_shot() {
    if [ "${E2E_COMPOSITOR:-weston}" = mutter ]; then
        timeout 30 "$E2E_LIB_DIR/screen_cast_frame.py" "$WORK/$1.png" 2>>"$WORK/screen_cast.log"
        return
    fi
    local dir=$WORK/shots
    mkdir -p "$dir"
    rm -f "$dir"/wayland-screenshot-*.png
    (cd "$dir" && timeout 20 weston-screenshooter) || return 1
    mv "$dir"/wayland-screenshot-*.png "$WORK/$1.png"
}

e2e_main() {
    if [ "${1:-}" = --inside ]; then
        trap cleanup EXIT
        [ -z "${E2E_SESSION_LOG:-}" ] || exec >>"$E2E_SESSION_LOG" 2>&1
        # In a Wayland session the compositor manages the windows.
        if [ "${E2E_SESSION:-x11}" != wayland ]; then
            wait_until "the virtual display" 30 display_answers
            set_monitors
            start_wm
        elif [ "${E2E_COMPOSITOR:-weston}" = mutter ]; then
            start_screen_cast
        fi
        "case_$CASE"
        exit 0
    fi
    [ $# = 7 ] || {
        echo "usage: $0 CASE KELPLAYER KELPACK SET_CATALOGUE ROOT_PIXEL MAKE_SWF WORKDIR" >&2
        exit 2
    }
    export CASE=$1 PLAYER=$2 KELPACK=$3 SET_CATALOGUE=$4 ROOT_PIXEL=$5 MAKE_SWF=$6
    # Absolute: xvfb-run keeps its files in TMPDIR, which is made from it.
    WORK=$(realpath -m "$7/$1")
    export WORK
    declare -F "case_$CASE" >/dev/null || { echo "no such case: $CASE" >&2; exit 2; }
    prepare
    export TMPDIR=$WORK/tmp
    # What the player remembers between runs stays in the case's folder, never the user's.
    export XDG_CONFIG_HOME=$WORK/config
    if [[ " ${E2E_HEADLESS_CASES:-} " == *" $CASE "* ]]; then
        "case_$CASE"
    elif [ "${E2E_SESSION:-x11}" = wayland ]; then
        "in_${E2E_COMPOSITOR:-weston}" bash "$0" --inside
    else
        local screen=${E2E_SCREEN:-1024x768} server=""
        if [ -n "${E2E_MONITORS:-}" ]; then
            screen=$(virtual_size)
            server=-noreset
        fi
        xvfb-run -a -s "$server -screen 0 ${screen}x24" bash "$0" --inside
    fi
}
