#!/usr/bin/env bash
# End-to-end cases of the player window and its lessons (see lib.sh for how they run).
# Cases: bare damaged_trailer navigation second_start close_cleanup broken_entry startup_time
#        flash_movie flash_video video web_page page_confinement document document_without_office
#        unknown_type
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# ---- the cases ----

case_navigation() {
    start_player "$WORK/bundle"
    await_first_lesson $RED
    log "start-up to the first lesson: ${STARTUP_MS} ms"
    activate "$MAIN_TITLE"
    # A key that must do nothing is followed by one that must move, whose result would differ
    # had the first one moved.
    local steps=(Prior "$GREEN:space" Next "$BLUE:Next" space Next "$GREEN:Prior" "$RED:Prior" Prior
        "$GREEN:Next" "$BLUE:ctrl+End" ctrl+End "$RED:ctrl+Home" ctrl+Home "$GREEN:Next")
    local step
    for step in "${steps[@]}"; do
        case $step in
            *:*)
                xdotool key "${step#*:}"
                expect_centre "${step%%:*}"
                log "${step#*:} -> ${step%%:*}"
                ;;
            *) xdotool key "$step" ;;
        esac
    done
    [ "$(engine_processes)" = 0 ] || fail "a bundle of pictures started the web engine"
    log "no web engine process ran for a bundle of pictures"
    close_player || fail "the player ended with status $?"
}

case_second_start() {
    start_player "$WORK/bundle"
    await_first_lesson $RED
    local private=$WORK/tmp/kelplayer-$UID
    echo "left by the test" >"$private/Korvat_ZR/marker.txt"
    local before
    before=$(cd "$private" && ls -lR --time-style=full-iso . && stat -c '%i %y' TeachMaterial.xml)

    # Put the running player out of sight; a second start must bring it back.
    xdotool windowminimize "$(window_titled "$MAIN_TITLE")"
    wait_until "the player to be minimised" 10 is_not_colour 512 384 $RED

    local started status=0
    started=$(now_ms)
    timeout 10 "$WORK/bundle" >"$WORK/second.out" 2>&1 || status=$?
    log "second start ended with status $status after $(($(now_ms) - started)) ms"
    [ $status = 0 ] || fail "the second start ended with status $status"
    [ ! -s "$WORK/second.out" ] || fail "the second start printed: $(cat "$WORK/second.out")"

    expect_centre $RED
    player_running || fail "the first player ended"
    local after
    after=$(cd "$private" && ls -lR --time-style=full-iso . && stat -c '%i %y' TeachMaterial.xml)
    [ "$before" = "$after" ] || fail "the second start touched the temporary files:
$before
---
$after"
    log "the first player came back; its files are untouched"
    close_player || fail "the player ended with status $?"
}

case_close_cleanup() {
    local private=$WORK/tmp/kelplayer-$UID
    mkdir -p "$private/Korvat_ZR/old"
    chmod 700 "$private"
    echo "from an earlier run" >"$private/Korvat_ZR/old/stale.txt"
    start_player "$WORK/bundle"
    await_first_lesson $RED
    [ ! -e "$private/Korvat_ZR/old" ] || fail "the work folder of an earlier run is still there"
    [ -f "$private/TeachMaterial.xml" ] || fail "no TeachMaterial.xml while the player runs"
    [ -d "$private/Korvat_ZR" ] || fail "no work folder while the player runs"
    echo package >"$private/left.ept"
    echo other >"$private/keep.txt"

    close_player || fail "the player ended with status $?"
    [ ! -e "$private/TeachMaterial.xml" ] || fail "TeachMaterial.xml was left behind"
    [ ! -e "$private/Korvat_ZR" ] || fail "the work folder was left behind"
    [ ! -e "$private/left.ept" ] || fail "left.ept was left behind"
    [ -f "$private/keep.txt" ] || fail "keep.txt was deleted"
    log "closing deleted TeachMaterial.xml, the work folder and *.ept"
}

case_broken_entry() {
    "$SET_CATALOGUE" "$WORK/bundle" 'ID="0" System="-1"' 'ID="5" System="-1"' 'ID="2" System="-1"'
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the error report" 10 has_window "$APP_TITLE"
    local text="List index out of bounds (5)"
    wait_until "the report's text on stderr" 10 grep -qFx "kelPlayer: $text" "$WORK/stderr.log"
    is_colour 20 20 $RED || fail "the previous lesson did not stay on the screen"
    log "error report \"$text\" shown over the previous lesson"

    activate "$APP_TITLE"
    xdotool key Return
    wait_until "the error report to close" 10 lacks_window "$APP_TITLE"
    player_running || fail "the player ended after the report"
    activate "$MAIN_TITLE"
    xdotool key space
    expect_centre $BLUE
    log "after the report the player goes on to the next lesson"
    close_player || fail "the player ended with status $?"
}

case_startup_time() {
    local runs=()
    for _ in 1 2 3 4 5; do
        start_player "$WORK/bundle"
        await_first_lesson $RED
        runs+=("$STARTUP_MS")
        close_player || fail "the player ended with status $?"
    done
    local median
    median=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)
    log "start-up, from exec to the first lesson on the screen: ${runs[*]} ms; median ${median} ms" \
        "(target: under 1000 ms)"
}

# ShowAll on the 1024x768 screen: a 640x240 stage is scaled by 1.6 to 1024x384, 192 pixels down.
readonly STAGE_BG=1878C8 PACKED_BG=C89018 SHAPE=E02020 TEXT=FFFF00

make_movie() {
    "$MAKE_SWF" "$WORK/lessons/$1" "${@:3}" --stage 640 240 --background "$2" \
        --rect 0 0 160 120 $SHAPE --text 200 40 宋体 48 $TEXT 第七课中文 --fscommand lesson ready
}

# The declared background fills the whole screen, around the stage too; the shape lands where
# ShowAll puts it; the Chinese device text is drawn.
expect_movie() {
    expect_centre "$1"
    is_colour 5 5 "$1" || fail "the corner above the stage is not the background"
    is_colour 1018 760 "$1" || fail "the corner below the stage is not the background"
    # The first movie of a run starts the emulator's WebGL renderer, which compiles its shaders on
    # the CPU where there is no GPU: some seconds on a busy machine.
    wait_until "the shape at the stage's top left" 40 is_colour 128 288 $SHAPE
    is_colour 128 150 "$1" || fail "the shape reaches above the stage"
    is_colour 300 288 "$1" || fail "the shape reaches right of where ShowAll puts it"
    wait_until "the Chinese text" 10 has_colour_count 320 256 420 96 $TEXT 400
}

case_flash_movie() {
    make_movie plain.swf $STAGE_BG
    make_movie packed.swf $PACKED_BG --compress
    build_bundle "$WORK/bundle" plain.swf packed.swf
    start_player "$WORK/bundle"
    expect_movie $STAGE_BG
    log "a plain movie shows on its background with its shape and Chinese text"
    activate "$MAIN_TITLE"
    xdotool key space
    expect_movie $PACKED_BG
    log "a compressed movie too"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

case_flash_video() {
    make_video clip.flv 2080E0 flv1 libmp3lame
    build_bundle "$WORK/bundle" red.bmp clip.flv
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the video's colour at the centre" 40 is_near 512 384 2080E0
    log "the FLV plays through the FLV player movie: centre $(colour_at 512 384)"
    [ -f "$WORK/tmp/kelplayer-$UID/Korvat_ZR/flvPlayer.swf" ] || fail "no flvPlayer.swf in the work folder"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

case_video() {
    make_video clip.avi 2080E0 msmpeg4v2 libmp3lame
    make_video clip.wmv E0A020 wmv2 wmav2
    build_bundle "$WORK/bundle" clip.avi clip.wmv green.bmp
    start_player "$WORK/bundle"
    wait_until "the AVI's colour at the centre" 20 is_near 512 384 2080E0
    log "AVI plays: centre $(colour_at 512 384)"
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the WMV's colour at the centre" 20 is_near 512 384 E0A020
    log "WMV plays: centre $(colour_at 512 384)"
    xdotool key space
    expect_centre $GREEN
    log "the next lesson shows after a playing video"
    close_player || fail "the player ended with status $?"
}

case_web_page() {
    printf '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0;background:#30C0A0"><h1>网页</h1></body></html>' >"$WORK/lessons/page.html"
    build_bundle "$WORK/bundle" red.bmp page.html green.bmp
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the page's background at the centre" 20 is_colour 512 384 30C0A0
    log "the HTML page shows"
    xdotool key space
    expect_centre $GREEN
    expect_no_report
    close_player || fail "the player ended with status $?"
}

case_document() {
    printf '<html><head><meta charset="utf-8"></head><body><h1 style="color:#C03000;font-size:40pt">第八课 文档</h1><p>这是一份 Word 文档。</p></body></html>' >"$WORK/lessons/doc.html"
    soffice -env:UserInstallation="file://$WORK/office" --headless --convert-to 'doc:MS Word 97' \
        --outdir "$WORK/lessons" "$WORK/lessons/doc.html" >/dev/null 2>&1
    build_bundle "$WORK/bundle" red.bmp doc.doc
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the document's red heading" 30 has_colour_count 0 0 1024 768 C03000 300
    log "the DOC shows as a PDF"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# A page reads the files of its lesson and nothing outside the work folder: it turns green when
# its own file loads and every way out fails, red otherwise.
# A page reads its own files and nothing else: not outside the work folder, not the network (a
# listener on this machine gets no connection). As root the engine's renderers run in a
# sandbox without network of their own.
case_page_confinement() {
    start_listener
    mkdir -p "$WORK/lessons/site/sub"
    echo inside >"$WORK/lessons/site/sub/inside.txt"
    cat >"$WORK/lessons/site/index.html" <<'HTML'
<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0;background:#FFFFFF">
<script>
function loads(url) {
    return new Promise((resolve) => {
        const request = new XMLHttpRequest();
        request.open("GET", url);
        request.onload = () => resolve(request.status < 400);
        request.onerror = () => resolve(false);
        request.send();
    });
}
(async () => {
    const inside = await loads("sub/inside.txt");
    const ways_out = ["../TeachMaterial.xml", "/../TeachMaterial.xml", "%2e%2e/TeachMaterial.xml",
        "..%2FTeachMaterial.xml", "file:///etc/hostname",
        "kel://lesson/~kelplayer/../../TeachMaterial.xml", "~kelplayer/ruffle/..%2F..%2F..%2FTeachMaterial.xml",
        "http://127.0.0.1:__PORT__/xhr"];
    new Image().src = "http://127.0.0.1:__PORT__/image";
    try { new WebSocket("ws://127.0.0.1:__PORT__/socket"); } catch (e) {}
    const fetched = await fetch("http://127.0.0.1:__PORT__/fetch").then(() => true, () => false);
    const escaped = fetched || (await Promise.all(ways_out.map(loads))).some((loaded) => loaded);
    document.body.style.background = inside && !escaped ? "#20C020" : "#C02020";
})();
</script></body></html>
HTML
    sed -i "s/__PORT__/$PORT/g" "$WORK/lessons/site/index.html"
    printf '{"lessons": [{"file": "red.bmp"}, {"folder": "site", "main": "index.html"}]}\n' \
        >"$WORK/lessons/manifest.json"
    "$KELPACK" build "$WORK/lessons/manifest.json" --player "$WORK/kelPlayer" -o "$WORK/bundle" \
        --force >/dev/null
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    verdict() { is_colour 512 384 20C020 || is_colour 512 384 C02020; }
    wait_until "the page's verdict" 20 verdict
    is_colour 512 384 20C020 || fail "the page read outside the work folder or the network (or not its own file)"
    sleep 1
    [ ! -s "$WORK/connections" ] || fail "the page reached the listener: $(wc -l <"$WORK/connections") connections"
    log "a page reads its own files and nothing outside the work folder, and no network"
    if [ "$(id -u)" = 0 ] && command -v bwrap >/dev/null; then
        # The player's renderers, not their launchers (bwrap) nor another player's.
        local renderer found=0
        for renderer in $(ps -eo pid=,ppid= | awk -v root="$PLAYER_PID" '
            { parent[$1] = $2 }
            END { for (p in parent) for (q = p; q in parent; q = parent[q]) if (q == root) { print p; break } }'); do
            tr '\0' ' ' <"/proc/$renderer/cmdline" 2>/dev/null | grep -q '^[^ ]*QtWebEngineProcess .*--type=renderer' ||
                continue
            found=1
            [ "$(readlink "/proc/$renderer/ns/net")" != "$(readlink "/proc/$PLAYER_PID/ns/net")" ] ||
                fail "a renderer of the web engine runs unconfined as root"
        done
        [ $found = 1 ] || fail "no renderer of the web engine was found"
        log "as root, the web engine's renderers run in a sandbox of their own"
    fi
    close_player || fail "the player ended with status $?"
    stop_listener
}

# Without LibreOffice a Word lesson says so in the panel, and nothing else comes up.
case_document_without_office() {
    printf 'not really a Word document' >"$WORK/lessons/notes.doc"
    build_bundle "$WORK/bundle" red.bmp notes.doc
    mkdir -p "$WORK/no-office"
    start_player env PATH="$WORK/no-office" "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    wait_until "the notice on a white panel" 20 is_colour 20 20 FFFFFF
    wait_until "the notice's text" 10 has_colour_count 0 300 1024 168 000000 200
    log "a DOC lesson without LibreOffice shows the notice"
    expect_no_report
    close_player || fail "the player ended with status $?"
}

# A type in no list presents nothing: the picture before it is put away as at every change, the
# picture panel stays in front, no report comes up, and the keys go on.
case_unknown_type() {
    convert -size 64x48 xc:#0000FF "$WORK/lessons/blue.png"
    build_bundle "$WORK/bundle" red.bmp blue.png green.bmp
    start_player "$WORK/bundle"
    await_first_lesson $RED
    activate "$MAIN_TITLE"
    xdotool key space
    expect_centre FFFFFF
    expect_no_report
    is_colour 512 384 FFFFFF || fail "something showed for a .png lesson"
    xdotool key space
    expect_centre $GREEN
    log "a .png lesson showed nothing and raised no report"
    close_player || fail "the player ended with status $?"
}

# A trailer that locates nothing ends the player before it shows a window, saying why.
case_damaged_trailer() {
    local size
    size=$(stat -c %s "$WORK/bundle")
    printf '\377%.0s' $(seq 80) | dd of="$WORK/bundle" bs=1 seek=$((size - 80)) conv=notrunc \
        status=none
    local status=0
    timeout 10 "$WORK/bundle" 2>"$WORK/stderr.log" || status=$?
    [ $status = 1 ] || fail "the player ended with status $status, not 1"
    grep -q '^kelPlayer: .*bundle' "$WORK/stderr.log" || fail "no reason given on stderr"
    [ ! -e "$WORK/tmp/kelplayer-$UID/TeachMaterial.xml" ] || fail "a catalogue was written"
    log "a damaged trailer ends the player with status 1: $(grep '^kelPlayer' "$WORK/stderr.log")"
}

# A build without a bundle ends at once, silently, and touches nothing; no display needed.
case_bare() {
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR="$WORK/tmp" timeout 10 "$WORK/kelPlayer" \
        >"$WORK/bare.out" 2>&1 || status=$?
    [ $status = 0 ] || fail "the bare player ended with status $status"
    [ ! -s "$WORK/bare.out" ] || fail "the bare player printed: $(cat "$WORK/bare.out")"
    [ -z "$(ls -A "$WORK/tmp")" ] || fail "the bare player wrote into TMPDIR"
    log "a bare kelPlayer ends silently with status 0"
}

# The main job's headless play (scripts/play-headless.sh, which starts its own display): one
# screenshot a lesson, each showing its lesson.
case_headless_play() {
    bash "$E2E_LIB_DIR/../../scripts/play-headless.sh" "$WORK/bundle" "$WORK/shots" 3 \
        >"$WORK/headless.out" 2>&1 || fail "the headless play failed: $(cat "$WORK/headless.out")"
    local lesson=1 colour shot
    for colour in $RED $GREEN $BLUE; do
        shot=$(printf "%s/shots/lesson-%02d.png" "$WORK" $lesson)
        [ -f "$shot" ] || fail "no screenshot of lesson $lesson: $(cat "$WORK/headless.out")"
        [ "$(convert "$shot" -format '%[hex:u.p{512,384}]' info: | cut -c1-6)" = "$colour" ] ||
            fail "$shot does not show $colour at the centre"
        lesson=$((lesson + 1))
    done
    log "scripts/play-headless.sh saved a screenshot of each lesson"
}

export E2E_HEADLESS_CASES="bare headless_play"
e2e_main "$@"
