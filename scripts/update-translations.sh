#!/usr/bin/env bash
# Brings the player's translation sources up to date with the texts in the code: new texts come
# in unfinished, texts no longer in the code go. Then translate the unfinished ones (with Qt
# Linguist, or in the XML). The build turns the sources into the translations the player
# carries. Arguments: the .ts files to update (default: player/translations/*.ts).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
ts=("$@")
[ ${#ts[@]} -gt 0 ] || ts=("$root"/player/translations/*.ts)
cd "$root"
"$lupdate" -silent -no-obsolete -locations none -source-language zh_CN -extensions cpp,h \
    app common commands player tools skin platform -ts "${ts[@]}"
