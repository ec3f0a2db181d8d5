# Sourced by the benchmarks that play bundles, before their virtual display.
# bench_prepare BUILD_DIR ROUNDS DEFAULT_ROUNDS TARGET...: builds the targets into BUILD_DIR
# (default build/) and makes a work folder, removed when the script ends, with tmp/ and lessons/
# (entered) holding a red, a green and a blue picture. Sets build, rounds and work.
bench_prepare() {
    build=$(realpath "${1:-$root/build}")
    rounds=${2:-$3}
    shift 3
    local log
    if ! log=$(cmake --build "$build" -j2 --target "$@" 2>&1); then
        echo "$log" >&2
        exit 1
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelbench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/lessons" "$work/tmp"
    cd "$work/lessons"
    convert -size 64x48 xc:#FF0000 BMP3:red.bmp
    convert -size 64x48 xc:#00FF00 BMP3:green.bmp
    convert -size 64x48 xc:#0000FF BMP3:blue.bmp
}

# bench_inside SCRIPT: runs SCRIPT --inside on a virtual display with what bench_prepare set. Not
# exec: the work folder is removed when the runs end.
bench_inside() {
    export BUILD=$build WORK=$work ROUNDS=$rounds
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$1" --inside
    exit
}
