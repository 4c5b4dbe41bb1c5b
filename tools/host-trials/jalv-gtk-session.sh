# Sourced by the trials that open the LV2 editor in jalv.gtk3: a work folder that holds everything the host, the window
# manager and the plug-in read or write, a display of its own under openbox, a private dummy JACK server, and the
# ways to find jalv's window and the plug-in's window inside it. Stops only the processes it started.
#
#   BUNDLE=... source jalv-gtk-session.sh NAME TOOL...   NAME names the work folder; exits 77 when a TOOL is missing
#
# Defines pass, fail, stop, open_jalv, find_host_window and find_panel_window; sets URI, T, HOME, DISPLAY, JALV_PID
# (the display and the work folder come from openbox-session.sh).

URI="https://zelkaudio.example/plugins/hush-sway-machine"
session_name="$1"
shift
source "$(dirname "${BASH_SOURCE[0]}")/openbox-session.sh" "$session_name" 1920x1080 jalv.gtk3 jackd jack_wait "$@"

JACKD_PID="" JALV_PID=""
stop_own() { stop "$JALV_PID"; stop "$JACKD_PID"; }
[ -f "$BUNDLE/manifest.ttl" ] || { fail "no LV2 bundle at $BUNDLE (build HushSwayMachine_LV2)"; exit 1; }

export LV2_PATH="$HOME/.lv2" JACK_DEFAULT_SERVER="hushjack$$"
mkdir -p "$HOME/.lv2"
cp -r "$BUNDLE" "$HOME/.lv2/"

jackd --no-realtime -d dummy -r 48000 -p 256 > "$T/jackd.log" 2>&1 &
JACKD_PID=$!
jack_wait -w -t 10 > /dev/null 2>&1 || { fail "no JACK server"; exit 1; }

# jalv's window, titled with the plug-in's name.
find_host_window() {
    xwininfo -root -tree 2>/dev/null | awk '/"Hush - Sway Machine": \("jalv/ { print $1; exit }'
}

# The plug-in's own window inside jalv's: the embedded window (it carries _XEMBED_INFO) that names no
# application class.
find_panel_window() {
    local id props
    for id in $(xwininfo -tree -id "$1" 2>/dev/null | awk '$1 ~ /^0x[0-9a-f]+$/ { print $1 }'); do
        props="$(xprop -id "$id" _XEMBED_INFO WM_CLASS 2>/dev/null)"
        if grep -q "^_XEMBED_INFO(" <<< "$props" && ! grep -q "^WM_CLASS(" <<< "$props"; then
            echo "$id"
            return
        fi
    done
}

# Starts jalv.gtk3 with the plug-in's UI (log in LOG) and sets JALV_PID.
open_jalv() {   # open_jalv LOG
    jalv.gtk3 "$URI" > "$1" 2>&1 &
    JALV_PID=$!
}
