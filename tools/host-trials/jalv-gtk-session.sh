# Sourced by the trials that open the LV2 editor in jalv.gtk3: a work folder that holds everything the host, the window
# manager and the plug-in read or write, a display of its own under openbox, a private dummy JACK server, and the
# ways to find jalv's window and the plug-in's window inside it. Stops only the processes it started.
#
#   BUNDLE=... source jalv-gtk-session.sh NAME TOOL...   NAME names the work folder; exits 77 when a TOOL is missing
#
# Defines pass, fail, stop, open_jalv, find_host_window and find_panel_window; sets URI, T, HOME, DISPLAY, JALV_PID.

URI="https://zelkaudio.example/plugins/hush-sway-machine"
failures=0 passes=0
pass() { echo "PASS $*"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

session_name="$1"
shift
for tool in jalv.gtk3 jackd jack_wait Xvfb openbox xwininfo xprop "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP $tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
[ -f "$BUNDLE/manifest.ttl" ] || { echo "FAIL no LV2 bundle at $BUNDLE (build HushSwayMachine_LV2)"; exit 1; }

T="$(mktemp -d "/tmp/hush-$session_name.XXXXXX")"
XVFB_PID="" WM_PID="" JACKD_PID="" JALV_PID=""
stop() {   # stop PID: ask, then insist after about 5 s
    local pid="$1"
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 25); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
cleanup() {
    stop "$JALV_PID"; stop "$JACKD_PID"; stop "$WM_PID"; stop "$XVFB_PID"
    if [ "$failures" -gt 0 ] || [ -n "${KEEP:-}" ]; then echo "work files kept in $T"; else rm -rf "$T"; fi
}
trap cleanup EXIT

export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config" XDG_CACHE_HOME="$T/home/.cache" GSETTINGS_BACKEND=memory
export LV2_PATH="$HOME/.lv2" JACK_DEFAULT_SERVER="hushjack$$"
mkdir -p "$HOME/.lv2"
cp -r "$BUNDLE" "$HOME/.lv2/"

# A display of our own, away from the low numbers that programs without DISPLAY try (FIRST_DISPLAY moves the search
# up, clear of other people's displays).
for n in $(seq "${FIRST_DISPLAY:-57}" 99); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp > "$T/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; kill -0 "$XVFB_PID" 2>/dev/null || break; sleep 0.2; done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$XVFB_PID" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    stop "$XVFB_PID"; XVFB_PID=""
done
[ -n "$XVFB_PID" ] || { fail "no display could be started"; exit 1; }
for _ in $(seq 1 50); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.2; done

openbox --sm-disable > "$T/openbox.log" 2>&1 &
WM_PID=$!
wm_ready=""
for _ in $(seq 1 50); do   # the window manager announces itself on the root window
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { wm_ready=1; break; }
    sleep 0.2
done
[ -n "$wm_ready" ] && pass "openbox manages display $DISPLAY" || { fail "openbox did not start"; exit 1; }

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
