#!/usr/bin/env bash
# How long a lesson program takes to show inside the player, on a virtual display. Not a test: it
# reports, it never fails on a time.
#
#   bench/programs.sh [BUILD_DIR [ROUNDS]]     BUILD_DIR defaults to build/, ROUNDS to 3
#
# Times from the Page Down key press to the program's window filling the screen: the native
# sample program, and the Windows one under wine with the user's prefix present (wine not
# running yet, as when a teacher comes to the lesson) and with a prefix that has to be made
# first (a user who has never run wine). Each is timed in the lesson sandbox (bubblewrap, the
# player's own wine prefix) and without it (KELPLAYER_UNCONFINED=1 with a bwrap that fails, the
# user's own prefix): the sandbox's cost is the ratio of the two. A picture lesson change in the
# same runs is the reference the others are given against.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
if [ "${1:-}" != --inside ]; then
    command -v wine >/dev/null || { echo "wine is missing (scripts/install-deps.sh)" >&2; exit 1; }
    source "$here/prepare.sh"
    bench_prepare "${1:-}" "${2:-}" 3 kelPlayer kelpack bench_switch_probe x11_lesson \
        windows_lesson kelwinehost
    mkdir -p "$work/nobwrap"
    printf '#!/bin/sh\nexit 1\n' >"$work/nobwrap/bwrap"
    chmod +x "$work/nobwrap/bwrap"
    cp "$build/samples/x11_lesson" native.exe
    cp "$build/samples/windows_lesson.exe" windows.exe
    printf '{"lessons": [%s]}\n' \
        '{"file": "red.bmp"}, {"file": "green.bmp"}, {"file": "native.exe"}, {"file": "blue.bmp"}, {"file": "windows.exe"}' \
        >programs.json
    "$build/cli/kelpack" build programs.json --player "$build/app/kelPlayer" -o "$work/programs" \
        >/dev/null
    bench_inside "$here/programs.sh"
fi

# The sample programs' colours, looked for away from their middle square and their buttons and
# outside the place where their own window first opens: what is timed is the window taken in.
readonly TEAL=208080 PURPLE=603090
probe() { "$BUILD/bench/bench_switch_probe" Next 700 600 "$1" 8 60000; }
source "$here/session.sh"

pixel_is() { [ "$(xwd -root -silent | convert xwd:- -format '%[hex:p{700,600}]' info:)" = "$1" ]; }

# PLAYER_ENV: the environment the player starts with (the sandbox's or none).
start() {
    env "${PLAYER_ENV[@]}" "$WORK/programs" 2>/dev/null &
    PLAYER=$!
    local deadline=$((SECONDS + 20))
    until [ -n "$(player_window)" ] && pixel_is FF0000; do
        [ $SECONDS -lt $deadline ] || { echo "the first lesson did not show" >&2; exit 1; }
        sleep 0.05
    done
    xdotool windowactivate --sync "$(player_window)" 2>/dev/null
}

# A program's window takes the focus when it opens; the player takes it back once the window is
# in. A key pressed before then would go to the program, so the next key waits for it.
await_player_focus() {
    local deadline=$((SECONDS + 10)) focus
    until focus=$(xdotool getwindowfocus 2>/dev/null) &&
        xdotool search --pid "$PLAYER" 2>/dev/null | grep -qx "$focus"; do
        [ $SECONDS -lt $deadline ] || { echo "the player did not take the focus back" >&2; exit 1; }
        sleep 0.02
    done
}

stop() {
    xdotool windowactivate --sync "$(player_window)" key alt+F4 2>/dev/null
    for _ in $(seq 100); do kill -0 "$PLAYER" 2>/dev/null || break; sleep 0.1; done
    kill "$PLAYER" 2>/dev/null || true
    wait "$PLAYER" 2>/dev/null || true
    # Until the prefix's own processes have gone, wine would start warm (in the sandbox they end
    # with it).
    [ ! -d "$HOME/.wine" ] || WINEPREFIX=$HOME/.wine timeout 60 wineserver -w || true
}

# run NATIVE WINDOWS: one pass through the bundle; the native program's time goes to the array
# NATIVE, the Windows program's to WINDOWS.
run() {
    local -n natives=$1 windows=$2
    start
    picture+=("$(probe 00FF00)")
    natives+=("$(probe $TEAL)")
    await_player_focus
    probe 0000FF >/dev/null
    windows+=("$(probe $PURPLE)")
    await_player_focus
    stop
}

declare -a picture unused
# measure MODE: ROUNDS passes with a present prefix and ROUNDS with a new one.
measure() {
    local mode=$1 round
    declare -ga "native_$mode" "present_$mode" "fresh_$mode"
    # A first pass makes the prefix that the "present" passes find.
    export HOME=$WORK/home-present-$mode
    mkdir -p "$HOME"
    run unused unused
    for round in $(seq "$ROUNDS"); do
        run "native_$mode" "present_$mode"
        export HOME=$WORK/home-fresh-$mode-$round
        mkdir -p "$HOME"
        run unused "fresh_$mode"
        export HOME=$WORK/home-present-$mode
    done
}
PLAYER_ENV=()
measure sandbox
PLAYER_ENV=(PATH="$WORK/nobwrap:$PATH" KELPLAYER_UNCONFINED=1)
measure unconfined

report() {
    local name=$1 reference=$2
    shift 2
    local m
    m=$(printf '%s\n' "$@" | median)
    printf '%-44s %6d ms  %7.1f x picture   (%s)\n' "$name" "$m" \
        "$(awk -v a="$m" -v b="$reference" 'BEGIN { print a / b }')" "$*"
}
echo "Page Down to the lesson program's window in the player: medians, all runs in brackets; $(nproc) cores"
ref=$(printf '%s\n' "${picture[@]}" | median)
report "picture (reference)" "$ref" "${picture[@]}"
ratio() {
    local -n confined=$2 open=$3
    printf '%-44s %6.2f x without the sandbox\n' "$1" "$(awk -v a="$(printf '%s\n' "${confined[@]}" | median)" \
        -v b="$(printf '%s\n' "${open[@]}" | median)" 'BEGIN { print a / b }')"
}
for mode in sandbox unconfined; do
    declare -n n=native_$mode p=present_$mode f=fresh_$mode
    report "native program (Xlib), $mode" "$ref" "${n[@]}"
    report "Windows program, prefix present, $mode" "$ref" "${p[@]}"
    report "Windows program, new prefix, $mode" "$ref" "${f[@]}"
done
ratio "native program in the sandbox" native_sandbox native_unconfined
ratio "Windows program (prefix present) in it" present_sandbox present_unconfined
ratio "Windows program (new prefix) in it" fresh_sandbox fresh_unconfined
