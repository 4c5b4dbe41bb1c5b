#!/usr/bin/env bash
# Saves presets that fail in the Standalone under openbox on a 1366 x 768 display of its own, as a user would with
# the mouse and the keyboard, and checks what stays on the screen: the picture behind the closed Save dialog while
# "Preset Not Saved" is shown, and a name of spaces only. Cleans up only what it started. See README.md.
#
#   tools/host-trials/standalone-save-alert.sh [STANDALONE]    the built one by default; TRIES=N failing saves (8)
#
# Exit status: 0 all passed, 1 a check failed, 77 a program it needs is missing (nothing was tried).
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
APP="${1:-$root/build/HushSwayMachine_artefacts/Release/Standalone/Hush - Sway Machine}"
TRIES="${TRIES:-8}"

source "$root/tools/host-trials/openbox-session.sh" save-alert 1366x768 xdotool python3
APP_PID=""
stop_own() { stop "$APP_PID"; }
[ -x "$APP" ] || { fail "no Standalone at $APP (build HushSwayMachine_Standalone)"; exit 1; }

settings="$HOME/.config/Zelk Audio/Hush - Sway Machine"
mkdir -p "$settings"
# The editor at 1228 x 500, where the dialog stands wholly over it.
printf '60 100 1228 500' > "$settings/WindowSettings"

# The screen's pixels: "grab FILE" keeps them; "differ FILE X Y W H [AX AY AW AH]" counts the pixels of the box
# (less the second box) that differ visibly from the kept ones now, and prints "DIFFERING COMPARED".
screen() {
    local xwindow="$root/tools/host-trials/xwindow.py"
    if [ "$1" = grab ]; then python3 "$xwindow" grab root "$2"; return; fi
    local before="$2"; shift 2
    python3 "$xwindow" grab root "$T/now.rgb" && python3 "$xwindow" differ "$before" "$T/now.rgb" "$@"
}

# "X Y W H" of the first window with that name, once it shows (at most about 10 s), or nothing.
window_named() {
    local id geometry
    for _ in $(seq 1 50); do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
        if [ -n "$id" ]; then
            geometry="$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $NF }
                /Absolute upper-left Y:/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
                END { if (w != "") print x, y, w, h }')"
            [ -n "$geometry" ] && { echo "$geometry"; return; }
        fi
        sleep 0.2
    done
}

gone() {   # true once no visible window has that name (at most about 5 s)
    for _ in $(seq 1 25); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.2
    done
    return 1
}

"$APP" > "$T/standalone.log" 2>&1 &
APP_PID=$!
read -r wx wy _ _ <<< "$(window_named "Hush - Sway Machine")"
[ -n "${wx:-}" ] || { fail "the Standalone's window did not show"; exit 1; }
sleep 2   # the editor settles at its remembered size
# The preset bar's save button, at its place in the 1228 x 500 editor below the window's two bars.
save_x=$((wx + 795)) save_y=$((wy + 80))

# Saves that fail: a name longer than a file name may be.
long_name="$(printf 'a%.0s' $(seq 1 300))"
stale=0
for try in $(seq 1 "$TRIES"); do
    screen grab "$T/before.rgb"
    xdotool mousemove "$save_x" "$save_y" click 1
    read -r dx dy dw dh <<< "$(window_named "Save Preset")"
    [ -n "${dx:-}" ] || { fail "try $try: the Save dialog did not open"; break; }
    xdotool mousemove $((dx + dw / 2 + 10)) $((dy + dh - 64)) click 1
    xdotool type --delay 1 "$long_name"
    xdotool key Return
    read -r ax ay aw ah <<< "$(window_named "Preset Not Saved")"
    [ -n "${ax:-}" ] || { fail "try $try: no \"Preset Not Saved\" alert"; break; }
    sleep 2
    read -r differing counted <<< "$(screen differ "$T/before.rgb" "$dx" "$dy" "$dw" "$dh" "$ax" "$ay" "$aw" "$ah")"
    echo "INFO try $try: $differing of $counted pixels the dialog covered (and the alert does not) differ from before"
    if [ "$differing" -gt $((counted / 50)) ]; then
        stale=$((stale + 1))
        cp "$T/before.rgb" "$T/before-$try.rgb"
    fi
    echo "INFO try $try: the alert is $aw x $ah at +$ax+$ay"
    xdotool key Return
    gone "Preset Not Saved" || { fail "try $try: the alert did not close"; break; }
done
[ "$stale" -eq 0 ] && pass "behind the alert the editor showed again in all $TRIES tries" ||
    fail "the closed dialog's picture stayed behind the alert in $stale of $TRIES tries"

# A name of spaces only: nothing is saved, and the dialog asks again.
xdotool mousemove "$save_x" "$save_y" click 1
read -r dx dy dw dh <<< "$(window_named "Save Preset")"
if [ -n "${dx:-}" ]; then
    xdotool mousemove $((dx + dw / 2 + 10)) $((dy + dh - 64)) click 1
    xdotool type --delay 5 "   "
    xdotool key Return
    sleep 1.5
    [ -n "$(window_named "Save Preset")" ] && pass "a name of spaces only leaves the Save dialog open" ||
        fail "a name of spaces only closed the Save dialog"
    written="$(find "$settings/Presets" -maxdepth 1 -type f | wc -l)"
    [ "$written" -eq 0 ] && pass "a name of spaces only saves nothing" || fail "a name of spaces only saved a file"
    xdotool key Escape
else
    fail "the Save dialog did not open for the name of spaces"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
