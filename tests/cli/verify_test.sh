#!/usr/bin/env bash
# verify on a sound bundle and on copies with one thing damaged each: it names the damaged item,
# entry or segment, exits 1, and writes nothing; a file that is no bundle is refused as such.
# shellcheck source=tests/cli/lib.sh
source "$(dirname "$0")/lib.sh"

lessons=$work/lessons
mkdir -p "$lessons/site"
# Random bytes do not compress: zlib stores them in stored blocks, where a changed byte
# inflates to the right size and only the Adler-32 checksum tells.
head -c 300000 /dev/urandom >"$lessons/noise.bmp"
seq 1 40000 >"$lessons/page.html"
printf '<h1>web</h1>\n' >"$lessons/site/index.html"
printf 'plain\n' >"$lessons/plain.swf"
head -c 5000 /dev/urandom >"$lessons/guide.chm"
cat >"$lessons/manifest.json" <<'JSON'
{"help": "guide.chm", "lessons": [{"file": "noise.bmp", "name": "噪声"}, {"file": "page.html"},
  {"folder": "site"}, {"file": "plain.swf", "package": "second", "compress": false}]}
JSON
bundle=$work/bundle.bin
run 0 "$kelpack" build "$lessons/manifest.json" --player "$player" -o "$bundle"

run 0 "$kelpack" verify "$bundle"
has "$work/out" "$bundle: sound: 5 items checked, 0 items damaged; 4 entries, 0 not resolved; help segment sound"
[ ! -s "$work/err" ] || fail "verify reported on a sound bundle: $(cat "$work/err")"
run 0 "$kelpack" verify --json "$bundle"
has "$work/out" '"format": 1' '"sound": true' '"damagedItems": []' '"problems": []'

# Where things lie, from the listing: main package offset, and items' positions and sizes.
run 0 "$kelpack" list --json "$bundle"
cp "$work/out" "$work/listing.json"
where() { # ITEM-INDEX: the absolute position of the middle of the main package item's data
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1])); main = d["packages"]["main"]; item = main["items"][int(sys.argv[2])]
print(main["offset"] + item["position"] + item["size"] // 2)' "$work/listing.json" "$1"
}
help_end=$(python3 -c 'import json, sys
t = json.load(open(sys.argv[1]))["trailer"]; print(t["MainOffset"] + t["HelpOffset"] + t["HelpSize"] - 1)' "$work/listing.json")
noise=$(where 0)
page=$(where 1)

# name | byte changed | text on stderr after "kelpack: <copy>: "
while IFS='|' read -r name offset expected; do
    copy=$work/$name.bin
    cp "$bundle" "$copy"
    flip "$copy" "$offset"
    run 1 "$kelpack" verify "$copy"
    has "$work/err" "kelpack: $copy: $expected"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: more than the one problem: $(cat "$work/err")"
    has "$work/out" "$copy: damaged:"
    run 1 "$kelpack" verify --json "$copy"
    has "$work/out" '"sound": false' "$expected"
done <<CASES
stored-block|$noise|main package item [0] 噪声 (noise.bmp): the stored data at
compressed|$page|main package item [1] page (page.html): the stored data at
help|$help_end|help segment at
CASES
has "$work/out" '"problem": "'"$work/help.bin"': help segment at'
# Extraction refuses the item verify names.
run 1 "$kelpack" extract "$work/stored-block.bin" -o "$work/x" 1
has "$work/err" "entry 1: $work/x/noise.bmp: the stored data at" "zlib data is damaged"

# An entry that names no item.
python3 - "$bundle" "$work/entry.bin" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.rindex(b'ID="2"')
open(sys.argv[2], "wb").write(data[:at] + b'ID="9"' + data[at + 6:])
PY
run 1 "$kelpack" verify "$work/entry.bin"
has "$work/err" "kelpack: $work/entry.bin: entry 3: List index out of bounds (9)"
has "$work/out" "4 entries, 1 not resolved"

# No bundle: said so, first, with nothing on stdout.
run 1 "$kelpack" verify "$lessons/page.html"
has "$work/err" "kelpack: $lessons/page.html: carries no lesson bundle: "
[ ! -s "$work/out" ] || fail "verify printed on stdout for a file that is no bundle"
[ -z "$(find "$work" -name '.kel-*')" ] || fail "a temporary file was left behind"
echo "PASS"
