#!/usr/bin/env bash
# Opens the LV2 editor in jalv.gtk3 on a display of its own under openbox, presses Tab as soon as the panel can be
# seen and counts the openings in which the focus mark appears; then checks that the host's own shortcut (Ctrl+Q)
# works while the editor holds the keyboard, and that a key the host hands back to the editor does not go round
# between them. Cleans up only what it started. See README.md.
#
#   tools/host-trials/jalv-lv2-keyboard.sh [BUNDLE]   the built bundle by default; RUNS=N openings (10), of which
#                                                     NEEDED (9) must show the mark
#
# Exit status: 0 all passed, 1 a check failed, 77 a program it needs is missing (nothing was tried).
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUNDLE="${1:-$root/build/HushSwayMachine_artefacts/Release/LV2/Hush - Sway Machine.lv2}"
RUNS="${RUNS:-10}"
NEEDED="${NEEDED:-9}"
# As a user does who presses Tab the moment the panel shows.
TAB_DELAY="${TAB_DELAY:-0.5}"
xwindow=(python3 "$root/tools/host-trials/xwindow.py")

source "$root/tools/host-trials/jalv-gtk-session.sh" jalv-keyboard xdotool python3 strace

# Opens jalv and waits (at most about 20 s) until the panel inside its window can be seen; sets PANEL to its id, or
# to nothing when none appeared.
open_panel() {   # open_panel LOG
    open_jalv "$1"
    local host=""
    PANEL=""
    for _ in $(seq 1 100); do
        kill -0 "$JALV_PID" 2>/dev/null || break
        host="$(find_host_window)"
        [ -n "$host" ] && PANEL="$(find_panel_window "$host")"
        [ -n "$PANEL" ] && xwininfo -id "$PANEL" 2>/dev/null | grep -q "Map State: IsViewable" && return
        sleep 0.2
    done
    PANEL=""
}

# Tab right after opening: the first control of the round (the preset bar's, in the band along the top) wears the
# orange mark.
marked=0
for run in $(seq 1 "$RUNS"); do
    open_panel "$T/jalv-tab-$run.log"
    panel="$PANEL"
    if [ -z "$panel" ]; then
        fail "opening $run: no panel appeared in jalv's window"
        stop "$JALV_PID"; JALV_PID=""
        continue
    fi
    sleep "$TAB_DELAY"
    band=$(( $(xwininfo -id "$panel" | awk '/Height:/ { print $NF }') * 93 / 1000 ))
    "${xwindow[@]}" grab "$panel" "$T/before.pixels"
    xdotool key Tab
    sleep 0.4
    "${xwindow[@]}" grab "$panel" "$T/after.pixels"
    pixels="$("${xwindow[@]}" marked "$T/before.pixels" "$T/after.pixels" "$band")"
    echo "INFO opening $run: $pixels pixels of the mark after Tab"
    [ "${pixels:-0}" -gt 20 ] && marked=$((marked + 1))
    stop "$JALV_PID"; JALV_PID=""
done
[ "$marked" -ge "$NEEDED" ] && pass "Tab right after opening showed the mark in $marked of $RUNS openings" ||
    fail "Tab right after opening showed the mark in only $marked of $RUNS openings (at least $NEEDED wanted)"

# Keys the editor does not use, while it holds the keyboard.
open_panel "$T/jalv-keys.log"
panel="$PANEL"
if [ -z "$panel" ]; then
    fail "no panel appeared in jalv's window"
    exit 1
fi
sleep 1
"${xwindow[@]}" focus-in "$panel" && pass "the editor holds the keyboard" || fail "the editor does not hold the keyboard"

# jalv hands the keys its window gets back to the plug-in's window: a letter and space must not go round between
# them. Each trip is a request to send an event (X request 25, written as the byte \x19 first), a few per key when
# the key stops: counted from jalv's writes to the server while the keys are typed.
timeout 4 strace -f -qq -p "$JALV_PID" -e trace=writev -xx -s 1 -o "$T/keys.strace" 2> "$T/strace.err" &
strace_pid=$!
sleep 1
xdotool key a space
sleep 2
wait "$strace_pid" 2>/dev/null
trips="$(grep -c 'iov_base="\\x19' "$T/keys.strace" 2>/dev/null)"
if ! grep -q "writev" "$T/keys.strace" 2>/dev/null; then
    echo "INFO strace could not watch jalv ($(head -c 200 "$T/strace.err")): the keys' round trips are not counted"
elif [ "${trips:-0}" -lt 20 ]; then
    pass "a key jalv hands back to the editor does not go round ($trips events sent for two keys)"
else
    fail "a key jalv hands back to the editor goes round ($trips events sent in 2 s for two keys)"
fi
kill -0 "$JALV_PID" 2>/dev/null || fail "jalv ended after a letter and space"

xdotool key ctrl+q
quit=""
for _ in $(seq 1 25); do kill -0 "$JALV_PID" 2>/dev/null || { quit=1; break; }; sleep 0.2; done
[ -n "$quit" ] && pass "jalv's Ctrl+Q quits it while the editor holds the keyboard" ||
    fail "jalv's Ctrl+Q did nothing while the editor held the keyboard"
stop "$JALV_PID"; JALV_PID=""

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
