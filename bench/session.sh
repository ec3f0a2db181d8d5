# Sourced by the benchmarks that play bundles, inside their virtual display: a window manager,
# the work folder's TMPDIR (and configuration folder, so that the player's remembered lessons stay
# there) and the helpers they read the screen and the timings with.
pixel() { "$BUILD/tests/e2e/e2e_root_pixel" "$@"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
player_window() { xdotool search --onlyvisible --pid "$PLAYER" --name Lumivo 2>/dev/null | head -n 1; }

openbox --sm-disable >/dev/null 2>&1 &
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.1; done
export TMPDIR=$WORK/tmp XDG_CONFIG_HOME=$WORK/config
