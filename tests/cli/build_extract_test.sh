#!/usr/bin/env bash
# The demo lessons through build, info, list and extract: what comes out is byte for byte what
# went in, in the places the player uses in its work folder.
# shellcheck source=tests/cli/lib.sh
source "$(dirname "$0")/lib.sh"

lessons=$work/lessons
bash "$samples" "$lessons"
bundle=$work/demo.bin
run 0 "$kelpack" build "$lessons/demo.json" --player "$player" -o "$bundle"
# The Windows lesson program is among the samples only where wine is installed.
main_items=14
[ -f "$lessons/14-windows.exe" ] && main_items=15
entries=$((main_items + 3))
has "$work/out" "$entries lessons; main package $main_items items, second package 2 items; help file"
cmp -n "$(size_of "$player")" "$player" "$bundle" || fail "the player's bytes were changed"

run 0 "$kelpack" info "$bundle"
has "$work/out" "main package: EPT_Korvat, $main_items items; description \"多媒体素材库\", version \"1.1.0803\"" \
    "second package: EPT_Korvat, 2 items" "help segment    at" "catalogue: $entries entries, 0 not resolved"
run 0 "$kelpack" info --json "$bundle"
has "$work/out" '"HelpSize": ' '"name": "second package"' '"itemCount": '"$main_items" '"entryCount": '"$entries" \
    '"unresolved": 0' '"problems": []'

run 0 "$kelpack" list "$bundle"
has "$work/out" \
    "[0] 第一课 红色: file 01-red.bmp, compressed" \
    "additional file 01-red_thu.bmp, " \
    'Writing: 红色是三原色之一。\n请说出三种红色的东西。' \
    "[1] 第二课 绿色: file 02-green.jpg, not compressed, $(size_of "$lessons/pics/02-green.jpg") bytes stored" \
    "Style: 动画" \
    "[4] 第六课 网站: folder site, shown file index.html, 3 items" \
    "[0] img: folder img, shown file logo.png, 1 item" \
    "[0] logo: file logo.png, compressed" \
    "1  ID 0, System -1: main [0] 第一课 红色 -> 01-red.bmp" \
    "4  ID 0, System 0: second [0] 第三课 蓝色 -> 03-blue.bmp" \
    "7  ID 4, System -1: main [4] 第六课 网站 -> site/index.html" \
    "13  ID 10, System -1: main [10] 第十二课 文档 -> 12-document.doc" \
    "14  ID 11, System -1: main [11] 第十三课 课件程序 -> 13-program.exe" \
    "$entries  ID 0, System -1: main [0] 第一课 红色 -> 01-red.bmp"
run 0 "$kelpack" list --json "$bundle"
has "$work/out" '"format": 1' '"unpacksTo": "site/index.html"' '"name": "UserWriting"' \
    '"compressed": false' '"package": "second"' '"number": '"$entries" \
    '"mainFileName": "site\\index.html"' '"ID": "0"' '"System": "-1"' '"id": 0' '"system": true'

# Every entry, then the help file; the repeated item once.
all=$work/all
run 0 "$kelpack" extract "$bundle" -o "$all"
has "$work/out" "$entries: 第一课 红色 -> $all/01-red.bmp (unpacked for entry 1)" \
    "help -> $all/应用指南.chm"
programs=13-program.exe
[ -f "$lessons/14-windows.exe" ] && programs+=" 14-windows.exe"
for file in pics/01-red.bmp pics/02-green.jpg movie.swf pics/03-blue.bmp pics/04-yellow.jpg \
    page.html 07-flash.swf 08-flash-cws.swf 09-video.flv 10-video.avi 11-video.wmv \
    12-document.doc $programs 15-buttons.swf 16-gradient.swf; do
    cmp "$lessons/$file" "$all/$(basename "$file")"
done
diff -r "$lessons/site" "$all/site"
cmp "$lessons/guide.chm" "$all/应用指南.chm"
[ "$(ls "$all" | wc -l)" -eq "$entries" ] || fail "unexpected files: $(ls "$all")"
# The lesson program runs from there, as the player gives it its execute permission; the other
# lessons are no programs.
[ -x "$all/13-program.exe" ] || fail "the lesson program is not executable"
[ ! -x "$all/01-red.bmp" ] || fail "a picture was made executable"

# What exists is replaced only with --force: without it nothing is unpacked and the exit status
# is 1.
echo stale >"$all/page.html"
run 1 "$kelpack" extract "$bundle" -o "$all" 6 5
has "$work/err" "kelpack: $all/page.html: exists" "kelpack: $all/04-yellow.jpg: exists" \
    "kelpack: $all: nothing unpacked: give --force to replace what exists"
[ ! -s "$work/out" ] || fail "extract printed success for what it refused"
[ "$(cat "$all/page.html")" = stale ] || fail "extract replaced a file without --force"
run 0 "$kelpack" extract "$bundle" -o "$all" 6 --force
cmp "$lessons/page.html" "$all/page.html"

# Some entries only, in any order: those items and no help file.
some=$work/some
run 0 "$kelpack" extract "$bundle" -o "$some" 5 2
[ "$(ls "$some" | tr '\n' ' ')" = "02-green.jpg 04-yellow.jpg " ] || fail "extracted: $(ls "$some")"
cmp "$lessons/pics/04-yellow.jpg" "$some/04-yellow.jpg"

# A progress bar only on a terminal, on standard error, only for a large item, and as wide as
# the terminal: the label, a long Chinese name here, is cut to fit.
big=$work/big
mkdir "$big"
head -c $((9 << 20)) /dev/zero >"$big/large.bin"
name=一个名字很长很长很长很长很长很长的课件文件放在这里
printf '{"lessons": [{"file": "large.bin", "name": "%s", "compress": false}]}' "$name" \
    >"$big/big.json"
run 0 "$kelpack" build "$big/big.json" --player "$player" -o "$big/big.bin"
run 0 "$kelpack" extract "$big/big.bin" -o "$big/plain"
lacks "$work/out" "MiB"
lacks "$work/err" "MiB"
cmp "$big/large.bin" "$big/plain/large.bin"
# columns | output | lines expected on the terminal | text expected in the redirected output
while IFS='|' read -r columns output expected redirected; do
    run 0 python3 "$here/on_terminal.py" "$columns" "$work/terminal" \
        "$kelpack" extract "$big/big.bin" -o "$big/$output"
    IFS=';' read -ra lines <<<"$expected"
    has "$work/terminal" "${lines[@]}"
    has "$work/out" "$redirected"
    lacks "$work/out" "MiB"
done <<CASES
120|wide|${name} [##############################] 100% 9.0/9.0 MiB|1: $name -> $big/wide/large.bin
40|narrow|  …在这里 [##########] 100% 9.0/9.0 MiB|1: $name -> $big/narrow/large.bin
CASES
echo "PASS"
