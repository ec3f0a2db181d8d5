#!/usr/bin/env bash
# End-to-end cases of how Flash movies are drawn, and of the web engine warmed ahead of the first
# lesson that needs it (see lib.sh for how they run).
# Cases: gradients_and_filter canvas_fallback engine_warmed
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# An 800x600 stage, which ShowAll scales by exactly 1.28 onto the 1024x768 screen.
readonly SCALE=1.28 BACKGROUND=808080
# Radial and focal: circles of radius 120 around the centres of their rectangles, the focal
# ramp starting half the radius right of the centre. The filtered rectangle has a linear ramp
# from red to blue through a colour matrix that swaps red and blue and makes green from red and
# green (G' = 0.5 R + 0.5 G + 40).
readonly RAMP="0:FFFF00,128:00C0FF,255:8000FF" LINEAR_RAMP="0:FF0000,255:0000FF"
readonly MATRIX="0,0,1,0,0, 0.5,0.5,0,0,40, 1,0,0,0,0, 0,0,0,1,0"

make_render_movie() {
    "$MAKE_SWF" "$WORK/lessons/render.swf" --compress --stage 800 600 --background $BACKGROUND \
        --gradient radial 20 20 360 260 120 "$RAMP" \
        --gradient focal:0.5 420 20 360 260 120 "$RAMP" \
        --gradient linear 20 320 360 260 0 "$LINEAR_RAMP" --filter "${MATRIX// /}"
}

# expected_colour KIND SX SY: what the format gives at screen pixel (SX, SY), computed from the
# ramps and the matrix above: the pixel's centre in stage pixels, its ratio on the ramp (for a
# focal gradient where the ray from the focal point through it meets the circle), the ramp's
# colour there and, for the filtered rectangle, the matrix applied to it.
expected_colour() {
    awk -v kind="$1" -v sx="$2" -v sy="$3" -v scale=$SCALE -v ramp="$RAMP" \
        -v linear="$LINEAR_RAMP" -v matrix="${MATRIX// /}" '
    function clamp(v) { return v < 0 ? 0 : v > 255 ? 255 : v }
    function hex(text,    i, v) {
        v = 0
        for (i = 1; i <= length(text); i++) v = v * 16 + index("0123456789ABCDEF", substr(text, i, 1)) - 1
        return v
    }
    # The colour of the ramp at ratio, into out[0], out[1], out[2].
    function ramp_colour(stops, ratio,    n, i, j, f, s, part, r, c) {
        n = split(stops, s, ",")
        for (i = 1; i <= n; i++) {
            split(s[i], part, ":")
            r[i] = part[1]
            for (j = 0; j < 3; j++) c[i, j] = hex(substr(part[2], 2 * j + 1, 2))
        }
        for (j = 0; j < 3; j++) out[j] = ratio <= r[1] ? c[1, j] : c[n, j]
        for (i = 1; i < n; i++)
            if (ratio > r[i] && ratio <= r[i + 1]) {
                f = (ratio - r[i]) / (r[i + 1] - r[i])
                for (j = 0; j < 3; j++) out[j] = c[i, j] + f * (c[i + 1, j] - c[i, j])
            }
    }
    # The ratio of a radial gradient of radius 1 with its focal point at (focus, 0).
    function focal_ratio(px, py, focus,    dx, dy, dd, fd, ff, u) {
        dx = px - focus; dy = py
        dd = dx * dx + dy * dy
        if (dd == 0) return 0
        fd = focus * dx
        ff = focus * focus
        u = (-fd + sqrt(fd * fd - dd * (ff - 1))) / dd
        return 255 / u
    }
    BEGIN {
        x = (sx + 0.5) / scale; y = (sy + 0.5) / scale
        if (kind == "radial") ramp_colour(ramp, focal_ratio((x - 200) / 120, (y - 150) / 120, 0))
        else if (kind == "focal") ramp_colour(ramp, focal_ratio((x - 600) / 120, (y - 150) / 120, 0.5))
        else {
            ramp_colour(linear, (x - 20) / 360 * 255)
            split(matrix, m, ",")
            in_[0] = out[0]; in_[1] = out[1]; in_[2] = out[2]; in_[3] = 255
            for (k = 0; k < 3; k++)
                out[k] = clamp(m[k * 5 + 1] * in_[0] + m[k * 5 + 2] * in_[1] + m[k * 5 + 3] * in_[2] + m[k * 5 + 4] * in_[3] + m[k * 5 + 5])
        }
        printf "%02X%02X%02X\n", out[0] + 0.5, out[1] + 0.5, out[2] + 0.5
    }'
}

# Points well inside each rectangle, on every segment of its ramp and beyond its end.
readonly POINTS=(
    "radial 256 192" "radial 294 192" "radial 320 230" "radial 365 192" "radial 360 300"
    "radial 460 330"
    "focal 845 192" "focal 768 192" "focal 730 192" "focal 691 192" "focal 883 192" "focal 768 250"
    "filtered 100 576" "filtered 256 576" "filtered 410 576"
)

# Every point's screen colour within 12 of what the format gives.
points_as_defined() {
    local point kind sx sy want got
    for point in "${POINTS[@]}"; do
        read -r kind sx sy <<<"$point"
        want=$(expected_colour "$kind" "$sx" "$sy")
        got=$(colour_at "$sx" "$sy")
        near "$got" "$want" 12 || { MISMATCH="$kind at $sx,$sy: $got, expected $want"; return 1; }
    done
}

case_gradients_and_filter() {
    make_render_movie
    build_bundle "$WORK/bundle" render.swf
    start_player "$WORK/bundle"
    expect_centre $BACKGROUND
    MISMATCH=""
    wait_for "the gradients" 20 points_as_defined ||
        fail "not drawn as the format defines it: $MISMATCH"
    log "radial and focal gradients and a colour-matrix filter drawn as defined at ${#POINTS[@]} points"
    grep -q "Flash movies are drawn with WebGL" "$WORK/stderr.log" ||
        fail "the player does not say it draws with WebGL"
    log "$(grep -o 'drawn with.*' "$WORK/stderr.log")"
    close_player || fail "the player ended with status $?"
}

# Told to, the player draws with the emulator's canvas renderer and says so; the movie shows.
case_canvas_fallback() {
    make_render_movie
    build_bundle "$WORK/bundle" render.swf
    start_player env KELPLAYER_FLASH_RENDERER=canvas "$WORK/bundle"
    expect_centre $BACKGROUND
    wait_until "the radial gradient's centre" 20 is_near 256 192 FFFF00 12
    wait_until "the renderer's line" 10 grep -q "Flash movies are drawn with the canvas renderer" \
        "$WORK/stderr.log"
    log "$(grep -o 'drawn with.*' "$WORK/stderr.log")"
    close_player || fail "the player ended with status $?"
}

# A picture first and a movie later: the engine starts while the picture is shown, without a key,
# and the movie then shows.
case_engine_warmed() {
    make_render_movie
    build_bundle "$WORK/bundle" red.bmp render.swf
    start_player "$WORK/bundle"
    await_first_lesson $RED
    engine_running() { [ "$(engine_processes)" -gt 0 ]; }
    wait_until "the web engine to start behind the first lesson" 15 engine_running
    is_colour 512 384 $RED || fail "the first lesson went away while the engine started"
    log "the web engine started behind the picture"
    activate "$MAIN_TITLE"
    xdotool key Next
    expect_centre $BACKGROUND
    wait_until "the radial gradient's centre" 20 is_near 256 192 FFFF00 12
    log "the movie shows"
    close_player || fail "the player ended with status $?"
}

e2e_main "$@"
