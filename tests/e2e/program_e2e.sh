#!/usr/bin/env bash
# End-to-end cases of lesson programs (see lib.sh for how they run): a native program and a
# Windows program under wine taken into the player, a program that never opens a window, and a
# file that cannot be started. Each is checked on the screen and in the process table.
# Cases: native_program windows_program program_without_window not_a_program without_wine32
#        program_ending_with_error confined_native sandbox_refused unconfined_native
#        confined_windows unconfined_windows
# The sample programs come from the build: X11_LESSON and WINDOWS_LESSON name them.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly TEAL=208080 PURPLE=603090
readonly SKIP=77

# The processes named NAME that have not ended. A Windows program is not our child (wine starts
# it through a double fork), so once ended it waits as a zombie for init to release it.
live_processes() { ps -eo stat=,pid=,pgid=,comm= | awk -v name="$1" '$1 !~ /^Z/ && $4 == name'; }
no_live_process() { [ -z "$(live_processes "$1")" ]; }
# The lesson's sandboxes: bwrap processes started by the player itself (the web engine's renderers,
# of this player or another, have sandboxes of their own further down).
live_sandboxes() {
    ps -eo stat=,pid=,ppid=,comm= | awk -v player="$PLAYER_PID" '$1 !~ /^Z/ && $3 == player && $4 == "bwrap"'
}
no_live_sandbox() { [ -z "$(live_sandboxes)" ]; }

shot() {
    root_xwd | convert xwd:- png:"$WORK/$1.png"
    log "screenshot: $WORK/$1.png"
}

# The program's window fills the screen with its colour (a white square in its middle), without a
# title bar, its "TTarnButton"s
# (red at 36 pixels from the right edge, yellow over orange at 90) hidden and the blue
# "TLessonButton" at 63 left; the probes run at y = 16.
expect_program_window() {
    local colour=$1 x y
    for x in 2 300 940; do
        for y in 2 300 760; do
            is_colour $x $y "$colour" || fail "($x, $y) is $(colour_at $x $y), not the program's $colour"
        done
    done
    is_colour $((1024 - 36)) 16 "$colour" || fail "the TTarnButton at 36 is still shown"
    is_colour $((1024 - 90)) 16 "$colour" || fail "a TTarnButton at 90 is still shown"
    is_colour $((1024 - 63)) 16 $BLUE || fail "the other button at 63 is not shown"
    log "the program fills the screen without a title bar; TTarnButtons hidden, the other kept"
}

# The keyboard focus is in the player's window (or a window inside it).
player_focused() {
    local focus
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    while [ "$focus" != 0 ]; do
        xdotool search --pid "$PLAYER_PID" 2>/dev/null | grep -qx "$focus" && return 0
        focus=$(xwininfo -children -id "$focus" 2>/dev/null |
            sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$focus" ] || return 1
        focus=$((focus))
    done
    return 1
}

# The program's window took the focus when it opened; the player takes it back. Page Down with the
# pointer over the program's window then reaches the player, not the program.
next_lesson_over_program() {
    wait_until "the player to take the keyboard focus back" 5 player_focused
    xdotool mousemove 512 384 key Next
    expect_centre $GREEN
}

case_native_program() {
    cp "$X11_LESSON" "$WORK/lessons/native.exe"
    build_bundle "$WORK/bundle" native.exe green.bmp
    start_player "$WORK/bundle"
    wait_until "the program's window in the player" 15 is_colour 300 300 $TEAL
    wait_until "the program's buttons to be hidden" 5 is_colour $((1024 - 36)) 16 $TEAL
    shot native-program
    expect_program_window $TEAL
    local process
    process=$(live_processes native.exe)
    log "process table: $process"
    read -r _ pid _ _ <<<"$process"
    local ns
    for ns in pid net mnt; do
        [ "$(readlink "/proc/$pid/ns/$ns")" != "$(readlink "/proc/$PLAYER_PID/ns/$ns")" ] ||
            fail "the program shares the player's $ns namespace: it runs outside its sandbox"
    done

    next_lesson_over_program
    no_live_process native.exe || fail "the program still runs: $(live_processes native.exe)"
    [ -z "$(ps -eo comm= | grep -x native.exe)" ] || fail "the program was left unreleased"
    shot native-next
    log "after Page Down the next lesson shows and no process of the program is left"
    close_player || fail "the player ended with status $?"
}

case_windows_program() {
    if ! command -v wine >/dev/null || [ ! -f "$WINDOWS_LESSON" ]; then
        echo "SKIPPED: wine or the Windows sample program (built with mingw-w64) is missing;" \
            "scripts/install-deps.sh installs both" >&2
        exit $SKIP
    fi
    cp "$WINDOWS_LESSON" "$WORK/lessons/windows.exe"
    build_bundle "$WORK/bundle" windows.exe green.bmp
    # A user who has never run wine: the prefix is made first, with nobody to answer dialogs.
    export HOME=$WORK/home
    mkdir -p "$HOME"
    start_player "$WORK/bundle"
    wait_until "the Flash panel's caption while wine starts" 15 caption_shown
    shot windows-waiting
    wait_until "the program's window in the player" 90 is_colour 300 300 $PURPLE
    log "the program showed $(($(now_ms) - START_MS)) ms after the player's start, in a new prefix"
    wait_until "the program's buttons to be hidden" 5 is_colour $((1024 - 36)) 16 $PURPLE
    shot windows-program
    expect_program_window $PURPLE
    local prefix=$HOME/.local/share/kelplayer/wine
    [ -d "$prefix/drive_c" ] || fail "the player's wine prefix was not made in the new home"
    [ ! -e "$prefix/dosdevices/z:" ] || fail "the player's wine prefix has a drive Z:"
    [ ! -e "$HOME/.wine" ] || fail "the user's own wine prefix was made"
    ! xdotool search --name 'Wine (Mono|Gecko)' >/dev/null 2>&1 || fail "wine asked about Mono or Gecko"
    log "process table: $(live_processes windows.exe) / helper $(live_processes kelwinehost.exe)"
    [ -n "$(live_processes windows.exe)" ] || fail "the program does not run"

    next_lesson_over_program
    wait_until "the program to end" 10 no_live_process windows.exe
    wait_until "the helper to end" 10 no_live_process kelwinehost.exe
    shot windows-next
    log "after Page Down the next lesson shows; the program and the helper have ended"
    close_player || fail "the player ended with status $?"
    # wine's own processes (its server) ended with the sandbox.
    no_live_process wineserver || fail "wine's server is left: $(live_processes wineserver)"
}

# A program that never opens a window, and a child it started: the six polls pass, the Flash
# panel stays, and the next lesson ends both.
case_program_without_window() {
    printf '#include <unistd.h>\nint main(void) { fork(); for (;;) pause(); }\n' |
        cc -x c -o "$WORK/lessons/idle.exe" -
    build_bundle "$WORK/bundle" idle.exe green.bmp
    start_player "$WORK/bundle"
    wait_until "the program and its child" 10 bash -c '[ "$(ps -eo comm= | grep -cx idle.exe)" = 2 ]'
    wait_until "the Flash panel's caption" 10 caption_shown
    log "process table: $(live_processes idle.exe | tr '\n' ';')"
    # Well past the six polls: the program is left running, separately.
    sleep 2
    [ "$(live_processes idle.exe | wc -l)" = 2 ] || fail "the program ended before the next lesson"
    shot no-window
    next_lesson_over_program
    no_live_process idle.exe || fail "left running: $(live_processes idle.exe)"
    log "the next lesson ended the program and the child it started"
    close_player || fail "the player ended with status $?"
}

# The panel's notice: red text under the caption.
readonly NOTICE=B00000
notice_shown() { has_colour_count 100 440 824 300 $NOTICE 300; }

# wine with its 64-bit loader only, as a plain amd64 install has it: the 32-bit loader is hidden
# from the player in a mount namespace of its own. The panel names wine32 and the commands.
case_without_wine32() {
    if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || [ ! -x /usr/lib/wine/wine64 ] ||
        [ ! -f "$WINDOWS_LESSON" ]; then
        echo "SKIPPED: needs root, unshare, wine64 (scripts/install-deps.sh) and the Windows sample" >&2
        exit $SKIP
    fi
    cp "$WINDOWS_LESSON" "$WORK/lessons/windows.exe"
    build_bundle "$WORK/bundle" windows.exe green.bmp
    start_player unshare -m sh -c 'mount --bind /dev/null /usr/lib/wine/wine && exec "$0"' \
        "$WORK/bundle"
    wait_until "the notice in the Flash panel" 15 notice_shown
    caption_shown || fail "the panel's caption is not shown"
    shot without-wine32
    grep -q 'wine32:i386' "$WORK/stderr.log" || fail "the notice does not name wine32:i386"
    grep -q 'dpkg --add-architecture i386' "$WORK/stderr.log" || fail "the notice lacks dpkg's command"
    log "the panel says: $(grep -A4 kelPlayer: "$WORK/stderr.log" | tr '\n' '|')"
    [ -z "$(live_processes kelwinehost.exe)" ] || fail "the helper was started"
    activate "$MAIN_TITLE"
    xdotool key Next
    expect_centre $GREEN
    close_player || fail "the player ended with status $?"
}

# A native program that ends with status 3 before it opens a window: the panel says so.
case_program_ending_with_error() {
    printf 'int main(void) { return 3; }\n' | cc -x c -o "$WORK/lessons/failing.exe" -
    build_bundle "$WORK/bundle" failing.exe green.bmp
    start_player "$WORK/bundle"
    wait_until "the notice in the Flash panel" 10 notice_shown
    shot ending-with-error
    grep -q '3' "$WORK/stderr.log" || fail "the notice does not give the status"
    log "the panel says: $(grep kelPlayer: "$WORK/stderr.log")"
    activate "$MAIN_TITLE"
    xdotool key Next
    expect_centre $GREEN
    close_player || fail "the player ended with status $?"
}

# ---- confinement ----
# The probes (tests/e2e/probe/) read probe.cfg from their lesson folder, try what it lists and
# show four bands: their lesson file read, a home file read, a home file written, a local port
# reached; green when achieved, dark red when not.
readonly ACHIEVED=20C040 REFUSED=801010

# probe_lessons PROBE NAME CONFIG...: a folder lesson with the probe as NAME and its probe.cfg,
# a picture after it, and a secret in the user's home.
probe_lessons() {
    local probe=$1 name=$2
    shift 2
    mkdir -p "$HOME" "$WORK/lessons/probe"
    echo "the teacher's own file" >"$HOME/secret.txt"
    cp "$probe" "$WORK/lessons/probe/$name"
    printf '%s\n' "$@" >"$WORK/lessons/probe/probe.cfg"
    printf '{"lessons": [{"folder": "probe", "main": "%s"}, {"file": "green.bmp"}]}\n' "$name" \
        >"$WORK/lessons/manifest.json"
    "$KELPACK" build "$WORK/lessons/manifest.json" --player "$WORK/kelPlayer" -o "$WORK/bundle" \
        --force >/dev/null
}

bands_are() {
    local i colours=("$@")
    for i in 0 1 2 3; do
        is_colour $((i * 256 + 128)) 400 "${colours[$i]}" || return 1
    done
}
# expect_bands_within SECONDS COLOUR...
expect_bands_within() {
    local seconds=$1
    shift
    wait_for "the probe's window" "$seconds" bands_are "$@" ||
        fail "the probe shows $(for i in 0 1 2 3; do colour_at $((i * 256 + 128)) 400; done), not $*"
}
expect_bands() { expect_bands_within 20 "$@"; }

native_probe_lessons() {
    export HOME=$WORK/home
    probe_lessons "$X11_PROBE" probe.exe "read $HOME/secret.txt" "write $HOME/written.txt" \
        "connect $PORT"
}

# Confined: the probe reads its own lesson file and nothing of the home, writes nothing there,
# reaches no port; it is taken into the player and ended, with its sandbox, at the next lesson.
case_confined_native() {
    start_listener
    native_probe_lessons
    start_player "$WORK/bundle"
    expect_bands $ACHIEVED $REFUSED $REFUSED $REFUSED
    shot confined-native
    [ ! -e "$HOME/written.txt" ] || fail "the probe wrote into the home"
    log "sandbox: $(live_sandboxes | tr '\n' ';')"
    [ -n "$(live_sandboxes)" ] || fail "no sandbox runs"
    next_lesson_over_program
    wait_until "the probe and its sandbox to end" 10 no_live_process probe.exe
    wait_until "the sandbox to end" 5 no_live_sandbox
    log "the probe was confined, taken in and ended with its sandbox at the next lesson"
    close_player || fail "the player ended with status $?"
    stop_listener
}

# bubblewrap that cannot run (its stand-in on the PATH fails): the panel says so and nothing runs.
fake_bwrap() {
    mkdir -p "$WORK/fakebin"
    printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' \
        >"$WORK/fakebin/bwrap"
    chmod +x "$WORK/fakebin/bwrap"
}

case_sandbox_refused() {
    fake_bwrap
    PORT=1
    native_probe_lessons
    start_player env PATH="$WORK/fakebin:$PATH" "$WORK/bundle"
    wait_until "the notice in the Flash panel" 15 notice_shown
    shot sandbox-refused
    grep -q 'KELPLAYER_UNCONFINED=1' "$WORK/stderr.log" || fail "the notice does not name KELPLAYER_UNCONFINED"
    grep -q 'apt-get install bubblewrap' "$WORK/stderr.log" || fail "the notice does not name bubblewrap"
    no_live_process probe.exe || fail "the probe runs"
    log "refused: $(grep -A3 kelPlayer: "$WORK/stderr.log" | tr '\n' '|')"
    activate "$MAIN_TITLE"
    xdotool key Next
    expect_centre $GREEN
    close_player || fail "the player ended with status $?"
}

# The same without a sandbox, as KELPLAYER_UNCONFINED=1 asks: the probe achieves everything,
# which shows that it would see an escape.
case_unconfined_native() {
    fake_bwrap
    start_listener
    native_probe_lessons
    start_player env PATH="$WORK/fakebin:$PATH" KELPLAYER_UNCONFINED=1 "$WORK/bundle"
    expect_bands $ACHIEVED $ACHIEVED $ACHIEVED $ACHIEVED
    shot unconfined-native
    [ -s "$HOME/written.txt" ] || fail "the unconfined probe wrote nothing"
    next_lesson_over_program
    close_player || fail "the player ended with status $?"
    stop_listener
}

# The Windows probe tries the home through drive Z: and through wine's \\?\unix\ paths.
windows_probe_lessons() {
    if ! command -v wine >/dev/null || [ ! -f "$WINDOWS_PROBE" ]; then
        echo "SKIPPED: wine or the Windows probe (built with mingw-w64) is missing" >&2
        exit $SKIP
    fi
    export HOME=$WORK/home
    local home=${HOME//\//\\}
    probe_lessons "$WINDOWS_PROBE" probe.exe "read Z:$home\\secret.txt" \
        "read \\\\?\\unix$home\\secret.txt" "write Z:$home\\written.txt" \
        "write \\\\?\\unix$home\\written.txt" "connect $PORT"
}

# Confined under wine, with a new home: the player's own prefix is made, without drive Z:.
case_confined_windows() {
    start_listener
    windows_probe_lessons
    start_player "$WORK/bundle"
    expect_bands_within 90 $ACHIEVED $REFUSED $REFUSED $REFUSED
    shot confined-windows
    [ ! -e "$HOME/written.txt" ] || fail "the probe wrote into the home"
    [ ! -e "$HOME/.wine" ] || fail "the user's own wine prefix was made"
    next_lesson_over_program
    wait_until "the probe and its sandbox to end" 10 no_live_process probe.exe
    log "the Windows probe was confined, taken in and ended at the next lesson"
    close_player || fail "the player ended with status $?"
    stop_listener
}

# Without the sandbox, in the user's own prefix: the probe reaches the home and the port.
case_unconfined_windows() {
    fake_bwrap
    start_listener
    windows_probe_lessons
    start_player env PATH="$WORK/fakebin:$PATH" KELPLAYER_UNCONFINED=1 "$WORK/bundle"
    expect_bands_within 90 $ACHIEVED $ACHIEVED $ACHIEVED $ACHIEVED
    shot unconfined-windows
    [ -s "$HOME/written.txt" ] || fail "the unconfined probe wrote nothing"
    next_lesson_over_program
    close_player || fail "the player ended with status $?"
    WINEPREFIX=$HOME/.wine timeout 30 wineserver -w || log "wine's own processes are still running"
    stop_listener
}

case_not_a_program() {
    printf 'echo not a program\n' >"$WORK/lessons/lesson.exe"
    build_bundle "$WORK/bundle" green.bmp lesson.exe red.bmp
    start_player "$WORK/bundle"
    await_first_lesson $GREEN
    activate "$MAIN_TITLE"
    xdotool key Next
    wait_until "the Flash panel's caption" 10 caption_shown
    expect_no_report
    [ -z "$(ps -eo comm= | grep -x lesson.exe)" ] || fail "the file was started"
    shot not-a-program
    log "the Flash panel's caption shows, no message, nothing started"
    xdotool key Next
    expect_centre $RED
    close_player || fail "the player ended with status $?"
}

e2e_main "$@"
