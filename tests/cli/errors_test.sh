#!/usr/bin/env bash
# What goes wrong is reported on stderr as "kelpack: ...", naming the file and, where it
# applies, the offset, the lesson or the entry: damaged bundles, faulty manifests, wrong
# command lines.
# shellcheck source=tests/cli/lib.sh
source "$(dirname "$0")/lib.sh"

src=$work/src
mkdir -p "$src/sub" "$src/web"
printf 'a\n' >"$src/a.txt"
printf 'sub a\n' >"$src/sub/a.txt"
printf 'help\n' >"$src/应用指南.chm"
printf 'x\n' >"$src/a:b.txt"
printf '<p>web</p>\n' >"$src/web/index.html"
cd "$src"

# --- Damaged bundles. A sound one first: player, package, catalogue, trailer.
mkdir "$work/pkg"
cp a.txt "$work/pkg/"
run 0 "$kelpack" pack "$work/pkg" -o "$work/main.ept"
catalogue "$work/catalogue.xml" 0:-1
good=$work/good.bin
assemble "$good" "$player" "$work/main.ept" "$work/catalogue.xml"
run 0 "$kelpack" extract "$good" -o "$work/good"
cmp a.txt "$work/good/a.txt"

p=$(size_of "$player")
m=$(size_of "$work/main.ept")
c=$(size_of "$work/catalogue.xml")
total=$(size_of "$good")
trailer=$((total - 80))

damaged() { # NAME: a copy of the sound bundle to damage
    cp "$good" "$work/$1"
    echo "$work/$1"
}
head -c 50 "$good" >"$work/tiny.bin"
{ head -c $((trailer - 100)) "$good"; tail -c 80 "$good"; } >"$work/cut.bin"
patch32 "$(damaged far-main.bin)" "$trailer" 4000000000
patch32 "$(damaged far-help.bin)" $((trailer + 28)) 1000000
patch32 "$(damaged bad-help.bin)" $((trailer + 28)) 16
printf '<root><entry' >"$work/broken.xml"
assemble "$work/bad-xml.bin" "$player" "$work/main.ept" "$work/broken.xml"
catalogue "$work/empty.xml"
assemble "$work/no-entries.bin" "$player" "$work/main.ept" "$work/empty.xml"
cp "$work/main.ept" "$work/other.ept"
printf 'EPT_Other!' | dd of="$work/other.ept" conv=notrunc status=none
assemble "$work/other.bin" "$player" "$work/other.ept" "$work/catalogue.xml"
# Files that are no bundle: a program, random bytes, a package file as "pack" writes it.
cp /bin/ls "$work/ls"
head -c 100000 /dev/urandom >"$work/random.bin"
cp "$work/main.ept" "$work/package.ept"
nobundle="carries no lesson bundle:"

# bundle | command | status | text expected on stderr (after "kelpack: <bundle>: "). A file
# that carries no bundle is said to be that, first, and nothing goes to stdout.
while IFS='|' read -r name command status expected; do
    target=()
    if [ "$command" = extract ]; then target=(-o "$work/x-$name"); fi
    run "$status" "$kelpack" "$command" "$work/$name" "${target[@]}"
    has "$work/err" "kelpack: $work/$name: $expected"
    if [[ $expected == "$nobundle"* ]]; then
        [ ! -s "$work/out" ] || fail "$command $name printed on stdout: $(head -c 200 "$work/out")"
        [[ "$(head -n 1 "$work/err")" == "kelpack: $work/$name: $expected"* ]] ||
            fail "$command $name said something before: $(head -n 1 "$work/err")"
        [ ! -e "$work/x-$name" ] || fail "extract made a folder for $name"
    fi
done <<CASES
tiny.bin|info|1|$nobundle file is too small to hold a bundle trailer (50 bytes)
missing.bin|list|1|cannot open: No such file or directory
cut.bin|extract|1|$nobundle the catalogue at $((p + m))+$c runs past byte $((total - 180)), where the trailer begins
far-main.bin|list|1|$nobundle the main package at 4000000000+$m runs past byte $trailer, where the trailer begins
far-main.bin|extract|1|$nobundle the main package at 4000000000+$m runs past byte $trailer, where the trailer begins
far-help.bin|info|1|$nobundle the help segment at $p+1000000 runs past byte $trailer, where the trailer begins
far-help.bin|verify|1|$nobundle the help segment at $p+1000000 runs past byte $trailer, where the trailer begins
other.bin|extract|1|$nobundle the main package at $p does not begin with the signature "EPT_Korvat"
ls|info|1|$nobundle
ls|list|1|$nobundle
random.bin|info|1|$nobundle
random.bin|list|1|$nobundle
random.bin|extract|1|$nobundle
package.ept|info|1|$nobundle
bad-help.bin|extract|1|help segment at $p+16: 
bad-xml.bin|list|1|catalogue:1: 
no-entries.bin|extract|1|the catalogue has no entries
CASES
# A package file is told apart, with the command that makes a bundle of it.
run 1 "$kelpack" list "$work/package.ept"
has "$work/err" '; it is a package file, the kind "kelpack pack" writes: "kelpack build" makes a bundle of lessons'
# A bad help segment spoils neither the lessons nor the folder.
cmp a.txt "$work/x-bad-help.bin/a.txt"
[ "$(ls "$work/x-bad-help.bin")" = a.txt ] || fail "a damaged help file was left behind"

# Output that does not arrive is an error: the listing into a full device, and help too.
for args in "list $good" "info --json $good" "--help"; do
    read -ra argv <<<"$args"
    status=0
    "$kelpack" "${argv[@]}" >/dev/full 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "$args > /dev/full: exit status $status, not 1"
    has "$work/err" "kelpack: standard output: No space left on device"
done

# --- Extraction onto a full filesystem names the file and the system's reason, and prints
# success only for what was unpacked. The filesystem is a tiny tmpfs in a private mount
# namespace, which needs root.
if unshare -m true 2>/dev/null; then
    full=$work/full
    mkdir -p "$full/lessons" "$full/disk"
    head -c 1000000 /dev/urandom >"$full/lessons/big.bmp"
    printf '<p>small</p>\n' >"$full/lessons/small.html"
    printf '{"lessons": [{"file": "big.bmp"}, {"file": "small.html"}]}' >"$full/lessons/m.json"
    run 0 "$kelpack" build "$full/lessons/m.json" --player "$player" -o "$full/bundle.bin"
    # shellcheck disable=SC2016  # expanded by the inner shell
    run 1 unshare -m bash -c 'mount -t tmpfs -o size=256k tmpfs "$1" && "$2" extract "$3" -o "$1/out"' \
        _ "$full/disk" "$kelpack" "$full/bundle.bin"
    has "$work/err" "kelpack: $full/bundle.bin: entry 1: $full/disk/out/big.bmp: cannot write " \
        ": No space left on device" "kelpack: $full/bundle.bin: 1 of 2 lessons could not be unpacked"
    has "$work/out" "2: small -> $full/disk/out/small.html"
    lacks "$work/out" "big.bmp"
else
    echo "SKIP: extraction onto a full filesystem (a private mount namespace needs root)"
fi

# --- Faulty manifests, each built with the same player: manifest | text after "m.json: ".
while IFS='|' read -r manifest expected; do
    printf '%s' "$manifest" >m.json
    run 1 "$kelpack" build m.json --player "$player" -o "$work/m.bin"
    has "$work/err" "kelpack: m.json: $expected"
    [ ! -e "$work/m.bin" ] || fail "a bundle was written for: $manifest"
done <<'CASES'
{"lessons": [{"file": "a.txt"}, {"file": "pics/none.bmp"}]}|lesson 2: no such file: pics/none.bmp
{"lessons": [{"folder": "a.txt"}]}|lesson 1: no such folder: a.txt
{"lessons": [{"file": "web"}]}|lesson 1: web is a folder: name it with "folder"
{"lessons": [{"folder": "web", "main": "none.html"}]}|lesson 1: "main" must name a file directly inside web, not "none.html"
{"lessons": [{"file": "a.txt", "package": "third"}]}|lesson 1: "package" must be "main" or "second", not "third"
{"lessons": [{"file": "a.txt"}, {"item": 3}]}|lesson 2: item 3 does not exist: the main package has 1 item
{"lessons": [{"file": "a.txt"}, {"item": 0, "package": "second"}]}|lesson 2: item 0 does not exist: the second package has 0 items
{"lessons": [{"file": "a.txt"}, {"file": "sub/a.txt", "package": "second"}]}|lesson 2: unpacks to "a.txt" like lesson 1; the player would show one file for both
{"lessons": [{"file": "应用指南.chm"}]}|lesson 1: unpacks to "应用指南.chm", a name the player uses for its own files
{"lessons": [{"file": "a:b.txt"}]}|lesson 1: a:b.txt: the name holds "\" or ":", which the player reads as a path separator
{"lessons": [{"file": "a.txt", "compres": false}]}|lesson 1: unknown key "compres"
{"lessons": [{"file": "a.txt", "folder": "web"}]}|lesson 1: a lesson needs exactly one of "file", "folder" and "item"
{"lessons": [{"file": "a.txt", "attributes": {"Style": 3}}]}|lesson 1: attribute "Style" must be a text
{"lessons": [{"file": "a.txt", "attributes": {"bad name": "x"}}]}|item 'a': "bad name" is not a valid attribute name
{"lessons": []}|"lessons" must be a list of at least one lesson
{"lessons": [{"file": "a.txt"}], "help": "guide.chm"}|no such help file: guide.chm
{"lessons": [{"file": "a.txt"}]|not valid JSON: parse error at line 1
CASES
# --- Players that cannot carry lessons, refused before anything is written: player | text
# after "kelpack: <player>: ".
printf '{"lessons": [{"file": "a.txt"}]}' >m.json
printf 'just text\n' >"$work/text-player"
: >"$work/empty-player"
printf 'MZ' >"$work/mz-player"
while IFS='|' read -r name expected; do
    run 1 "$kelpack" build m.json --player "$work/$name" -o "$work/m.bin"
    has "$work/err" "kelpack: $work/$name: $expected"
    [ ! -s "$work/out" ] || fail "build printed on stdout for player $name"
    [ ! -e "$work/m.bin" ] || fail "a bundle was written on player $name"
done <<CASES
none|cannot open: No such file or directory
text-player|not a player executable: neither a Linux (ELF) nor a Windows (PE) program
empty-player|not a player executable: neither a Linux (ELF) nor a Windows (PE) program
mz-player|not a player executable: neither a Linux (ELF) nor a Windows (PE) program
good.bin|already carries a lesson bundle; give the player without lessons ("kelpack rehost" moves a bundle's lessons onto another player)
CASES

# A lesson the player does not show is built, with a warning that names the types it shows;
# each such item once.
printf 'png' >pic.png
printf 'none' >README
printf '{"lessons": [{"file": "pic.png"}, {"file": "a.txt"}, {"item": 0}, {"file": "README"}, {"folder": "web"}]}' >m.json
run 0 "$kelpack" build m.json --player "$player" -o "$work/m.bin"
has "$work/err" "kelpack: warning: m.json: lesson 1: the player does not show pic.png; it shows .swf, .bmp, .jpg, .avi, .wmv, .exe, .html, .doc, .flv" \
    "kelpack: warning: m.json: lesson 2: the player does not show a.txt;" \
    "kelpack: warning: m.json: lesson 4: the player does not show README;"
lacks "$work/err" "lesson 3:" "lesson 5:"

# --- What exists is replaced only with --force, for every command that writes a file.
printf 'old\n' >"$work/kept"
mkdir "$work/pkg2"
cp a.txt "$work/pkg2/"
while IFS='|' read -r args; do
    read -ra argv <<<"$args"
    run 1 "$kelpack" "${argv[@]}" -o "$work/kept"
    has "$work/err" "kelpack: $work/kept: exists; give --force to replace it"
    [ "$(cat "$work/kept")" = old ] || fail "$args replaced the file without --force"
    run 0 "$kelpack" "${argv[@]}" -o "$work/kept" --force
    [ "$(cat "$work/kept")" != old ] || fail "$args did not replace the file with --force"
    printf 'old\n' >"$work/kept"
done <<CASES
build m.json --player $player
rehost $good --player $player
pack $work/pkg2
CASES

# pack takes a folder and says so.
run 1 "$kelpack" pack a.txt -o "$work/a.ept"
has "$work/err" "kelpack: a.txt: not a folder: pack takes a folder of lesson files"
run 1 "$kelpack" pack none -o "$work/a.ept"
has "$work/err" "kelpack: none: no such folder"

# --- Command lines: status 2 and the usage on stderr; help on stdout with status 0.
while IFS='|' read -r status args expected; do
    read -ra argv <<<"$args"
    run "$status" "$kelpack" "${argv[@]}"
    if [ "$status" = 0 ]; then
        has "$work/out" "$expected"
    else
        has "$work/err" "$expected" "usage: kelpack"
    fi
done <<CASES
2||usage: kelpack COMMAND
2|frobnicate|kelpack: unknown command: frobnicate
2|info|kelpack: info: missing argument
2|info $good $good|kelpack: info: unexpected argument: $good
2|list --bogus $good|kelpack: list: unknown option: --bogus
2|build m.json -o $work/m.bin|kelpack: build: missing option --player
2|extract $good -o|kelpack: extract: option -o needs a value
2|extract $good -o $work/y x1|kelpack: extract: not an entry number: x1
2|help nope|kelpack: no such command: nope
0|--help|usage: kelpack COMMAND
0|help extract|usage: kelpack extract BUNDLE -o DIR [ENTRY...]
0|pack --help|usage: kelpack pack DIR -o FILE.ept
CASES
echo "PASS"
