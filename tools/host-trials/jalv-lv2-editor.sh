#!/usr/bin/env bash
# Opens the LV2 editor in jalv.gtk3 on a display of its own under openbox, first with no remembered size, then with
# remembered sizes, and checks from the window tree that the panel is whole and stays where the host put it inside
# jalv's window. Cleans up only what it started. See README.md.
#
#   tools/host-trials/jalv-lv2-editor.sh [BUNDLE]    the built bundle by default; RUNS=N opens each case N times
#
# Exit status: 0 all passed, 1 a check failed, 77 a program it needs is missing (nothing was tried).
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUNDLE="${1:-$root/build/HushSwayMachine_artefacts/Release/LV2/Hush - Sway Machine.lv2}"
RUNS="${RUNS:-2}"
# Longer than the editor's own checks after opening (up to two and a half seconds), so a late move is seen.
WATCH_SAMPLES=20 SAMPLE_SECONDS=0.25

source "$root/tools/host-trials/jalv-gtk-session.sh" jalv-editor
settings="$HOME/.config/Zelk Audio/Hush - Sway Machine/WindowSettings"

# A window's "width height x y relx rely": its place on the screen and inside its parent.
geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /Relative upper-left X:/ { rx = $NF } /Relative upper-left Y:/ { ry = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { if (w == "") exit 1; print w, h, x, y, rx, ry }'
}

# Resizes a window as a user dragging its frame would (the window manager passes the new size on).
resize_window() {   # resize_window ID WIDTH HEIGHT
    python3 - "$@" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x.XOpenDisplay(None))
x.XResizeWindow(display, ctypes.c_ulong(int(sys.argv[1], 16)), ctypes.c_uint(int(sys.argv[2])), ctypes.c_uint(int(sys.argv[3])))
x.XSync(display, 0)
x.XCloseDisplay(display)
PY
}

# The editor's size as it saved it, once the file holds something other than SKIP (it saves half a second after
# its last resize); empty after about 5 s without.
saved_size() {   # saved_size [SKIP]
    local saved=""
    for _ in $(seq 1 25); do
        saved="$(awk '{ print $3, $4 }' "$settings" 2>/dev/null)"
        [ -n "$saved" ] && [ "$saved" != "${1:-}" ] && break
        sleep 0.2
    done
    echo "$saved"
}

run_case() {   # run_case WHAT STORED_TEXT EXPECTED_WIDTH EXPECTED_HEIGHT RUN [RESIZE_WIDTH RESIZE_HEIGHT]
    local what="$1" stored="$2" want_w="$3" want_h="$4" run="$5" resize_w="${6:-}" resize_h="${7:-}"
    local label="$what (opening $run)"
    rm -rf "$HOME/.config/Zelk Audio"
    if [ -n "$stored" ]; then mkdir -p "$(dirname "$settings")"; printf '%s' "$stored" > "$settings"; fi

    open_jalv "$T/jalv-$run-${what// /_}.log"

    local host="" panel="" tries
    for tries in $(seq 1 100); do   # at most about 20 s for the window and the panel inside it
        kill -0 "$JALV_PID" 2>/dev/null || break
        host="$(find_host_window)" && [ -n "$host" ] && panel="$(find_panel_window "$host")" && [ -n "$panel" ] && break
        sleep 0.2
    done
    if [ -z "$panel" ]; then
        fail "$label: no panel appeared in jalv's window"
        stop "$JALV_PID"; JALV_PID=""
        return
    fi

    # Watch the panel for a while: it must stay whole, at the host's place for it, and inside the host's window.
    local first="" moved="" outside="" sample hw hh hx hy pw ph px py rx ry now
    for sample in $(seq 1 "$WATCH_SAMPLES"); do
        sleep "$SAMPLE_SECONDS"
        read -r hw hh hx hy _ _ <<< "$(geometry "$host")"
        read -r pw ph px py rx ry <<< "$(geometry "$panel")"
        [ -n "${hw:-}" ] && [ -n "${pw:-}" ] || continue
        now="$pw x $ph at +$rx+$ry in its parent, +$((px - hx))+$((py - hy)) in jalv's $hw x $hh window"
        [ -z "$first" ] && first="$now"
        [ "$now" != "$first" ] && [ -z "$moved" ] && moved="$now"
        if [ "$px" -lt "$hx" ] || [ "$py" -lt "$hy" ] || [ $((px + pw)) -gt $((hx + hw)) ] ||
           [ $((py + ph)) -gt $((hy + hh)) ]; then outside="$now"; fi
    done
    echo "INFO $label: panel $first"

    [ -z "$moved" ] && pass "$label: the panel stays put" || fail "$label: the panel changed from $first to $moved"
    [ -z "$outside" ] && pass "$label: the panel lies inside jalv's window" ||
        fail "$label: the panel reaches past jalv's window: $outside"
    [ "${rx:-x}" = 0 ] && [ "${ry:-x}" = 0 ] && pass "$label: the panel was not moved inside the host's window" ||
        fail "$label: the panel sits at +$rx+$ry inside the host's window"
    [ "$pw" = "$want_w" ] && [ "$ph" = "$want_h" ] && pass "$label: the panel is $want_w x $want_h" ||
        fail "$label: the panel is $pw x $ph, not $want_w x $want_h"

    # The editor itself, inside the plug-in's window, as it saved its size.
    local saved ew eh
    saved="$(saved_size)"
    read -r ew eh <<< "$saved"
    if [ -n "${ew:-}" ] && [ "$ew" -le "$pw" ] && [ "$eh" -le "$ph" ]; then
        pass "$label: the editor ($ew x $eh) fits its window"
    else
        fail "$label: the editor (${ew:-?} x ${eh:-?}) does not fit its window ($pw x $ph)"
    fi

    if [ -n "$resize_w" ]; then
        # The user makes jalv's window larger, of another shape than the panel's.
        resize_window "$host" "$resize_w" "$resize_h"
        saved="$(saved_size "$saved")"
        read -r ew eh <<< "$saved"
        read -r pw ph _ _ rx ry <<< "$(geometry "$panel")"
        echo "INFO $label: jalv's window resized to $resize_w x $resize_h: panel $pw x $ph at +$rx+$ry, editor $saved"
        if [ -n "${ew:-}" ] && [ "$ew" -le "$pw" ] && [ "$eh" -le "$ph" ]; then
            pass "$label: after the host's resize the editor ($ew x $eh) fits its window"
        else
            fail "$label: after the host's resize the editor (${ew:-?} x ${eh:-?}) does not fit its window ($pw x $ph)"
        fi
    fi

    stop "$JALV_PID"; JALV_PID=""
}

for run in $(seq 1 "$RUNS"); do
    #        what                      remembered        expected panel
    run_case "first use"               ""                786 320 "$run"
    run_case "remembered 100 %"        "0 0 786 320"     786 320 "$run"
    run_case "remembered 1228 x 500"   "0 0 1228 500"    1228 500 "$run" 1500 800
    run_case "remembered 1600 x 652"   "0 0 1600 652"    1600 652 "$run"
    run_case "remembered 1700 x 692"   "0 0 1700 692"    1700 692 "$run"
done

# The features the UI asks of the host (JUCE lists both resize words in its extension data whatever it declares).
if awk '/lv2:optionalFeature/ { f = 1 } f && /noUserResize/ { bad = 1 } f && /;/ { f = 0 } END { exit ! bad }' \
       "$HOME/.lv2/$(basename "$BUNDLE")/ui.ttl"; then
    fail "the UI description forbids the host to resize the editor"
else
    pass "the UI description lets the host resize the editor"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
