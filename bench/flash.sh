#!/usr/bin/env bash
# Flash lessons on a virtual display: how soon the first movie of a run shows against a later
# one, and the rate at which a busy movie is drawn with the emulator's canvas renderer and with
# its WebGL renderer (on a software rasteriser where there is no usable GPU). Not a test: it
# reports, it never fails on a time.
#
#   bench/flash.sh [BUILD_DIR [ROUNDS]]     BUILD_DIR defaults to build/, ROUNDS to 5
#
# Each round starts the player on a bundle of a picture, a movie, a picture and a movie, leaves
# the first picture on the screen for 3 s (a teacher's first words; the player warms its web
# engine meanwhile), then times from the Page Down key press to each movie's first frame. The
# busy movie is 800x600 with 60 radial and focal gradient rectangles moving every frame at
# 60 fps, played full screen.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
if [ "${1:-}" != --inside ]; then
    source "$here/prepare.sh"
    bench_prepare "${1:-}" "${2:-}" 5 kelPlayer kelpack make_swf bench_switch_probe \
        bench_flash_fps e2e_root_pixel flash_emulator
    "$build/samples/make_swf" first.swf --stage 640 480 --background 1878C8 \
        --rect 0 0 320 240 E02020
    "$build/samples/make_swf" later.swf --compress --stage 640 480 --background C89018 \
        --rect 0 0 320 240 20C040
    printf '{"lessons": [%s]}\n' \
        '{"file": "red.bmp"}, {"file": "first.swf"}, {"file": "green.bmp"}, {"file": "later.swf"}' \
        >movies.json
    "$build/cli/kelpack" build movies.json --player "$build/app/kelPlayer" -o "$work/movies" >/dev/null
    busy=()
    for i in $(seq 0 59); do
        kind=radial
        [ $((i % 3)) = 0 ] && kind=focal:0.6
        busy+=(--gradient "$kind" $((i * 97 % 700)) $((i * 61 % 500)) 120 120 60
            "0:FFFFFF,96:$(printf '%02X%02X%02X' $((i * 40 % 256)) $((255 - i * 4)) 128),255:10204000"
            --move $((i % 7 - 3)) $((i % 5 - 2)))
    done
    "$build/samples/make_swf" busy.swf --stage 800 600 --background 102040 --fps 60 --frames 120 \
        "${busy[@]}"
    bench_inside "$here/flash.sh"
fi

probe() { "$BUILD/bench/bench_switch_probe" "$@"; }
source "$here/session.sh"

declare -a first later
for round in $(seq "$ROUNDS"); do
    "$WORK/movies" 2>/dev/null &
    PLAYER=$!
    deadline=$((SECONDS + 20))
    until [ -n "$(player_window)" ] && [ "$(pixel 512 384)" = FF0000 ]; do
        [ $SECONDS -lt $deadline ] || { echo "the first lesson did not show" >&2; exit 1; }
        sleep 0.05
    done
    xdotool windowactivate --sync "$(player_window)"
    sleep 3
    # A movie's background shows before its first frame is drawn: wait for its shape.
    first+=("$(probe Next 160 120 E02020 24 20000)")
    probe Next 512 384 00FF00 8 >/dev/null
    later+=("$(probe Next 160 120 20C040 24)")
    xdotool key alt+F4
    for _ in $(seq 100); do kill -0 "$PLAYER" 2>/dev/null || break; sleep 0.1; done
    kill "$PLAYER" 2>/dev/null || true
    wait "$PLAYER" 2>/dev/null || true
    echo "round $round: first movie ${first[-1]} ms, later movie ${later[-1]} ms"
done
first_ms=$(printf '%s\n' "${first[@]}" | median)
later_ms=$(printf '%s\n' "${later[@]}" | median)
echo
echo "Page Down to the movie's first frame, median of $ROUNDS rounds, $(nproc) cores:"
awk -v f="$first_ms" -v l="$later_ms" 'BEGIN {
    printf "  first movie of the run %5d ms, a later movie %5d ms: %.2f x (target: at most 1.5 x)\n",
        f, l, f / (l > 0 ? l : 1) }'

fps() {
    "$BUILD/bench/bench_flash_fps" "$WORK/lessons/busy.swf" 5 2>"$WORK/fps.log" ||
        { cat "$WORK/fps.log" >&2; exit 1; }
}
canvas=$(KELPLAYER_FLASH_RENDERER=canvas fps)
canvas_renderer=$(grep -o 'drawn with.*' "$WORK/fps.log" || echo "renderer not reported")
webgl=$(fps)
webgl_renderer=$(grep -o 'drawn with.*' "$WORK/fps.log" || echo "renderer not reported")
echo
echo "A busy movie (60 moving gradient rectangles, 800x600 at 60 fps) full screen, 1024x768:"
echo "  canvas renderer: $canvas frames/s ($canvas_renderer)"
echo "  default renderer: $webgl frames/s ($webgl_renderer)"
awk -v c="$canvas" -v w="$webgl" 'BEGIN { printf "  default / canvas: %.2f\n", w / (c > 0 ? c : 1) }'
