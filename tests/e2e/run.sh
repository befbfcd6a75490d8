#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End to end: the built program on a virtual display, with COM1 on the chip
# simulator. It starts with a script named on the command line and is told
# to run it, then a board is chosen from the menu and a line is typed; the
# bytes the simulator received must be exactly what was sent.
#   run.sh VANTOR VANTOR_SIM
set -euo pipefail
vantor=$1
sim=$2
# On the virtual display, not on an offscreen platform set for other tests.
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    [ -n "${E2E_SHOT:-}" ] && import -window root "$E2E_SHOT" 2>/dev/null
    echo "FAIL: $*" >&2
    echo "--- simulator received:" >&2
    od -c "$work/wire" >&2 || true
    exit 1
}

# Waits up to 10 s for a window with this exact title; prints its id.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits until the simulator's log holds the expected bytes.
received() {
    for _ in $(seq 100); do
        [ "$(cat "$work/wire" 2>/dev/null)" == "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

"$sim" --board 370/140 --log "$work/wire" --link "$work/com1" >"$work/sim.out" 2>"$work/sim.err" &
simpid=$!
for _ in $(seq 100); do [ -L "$work/com1" ] && break; sleep 0.05; done

printf -- '--<NOTES>end to end\r\nW00ABC\r\n' >"$work/start.scp"
VANTOR_COM1=$work/com1 "$vantor" "$work/start.scp" >"$work/app.out" 2>&1 &
app=$!

# The question about the loaded script: Yes (the default button) runs it.
question=$(window "Script File Loaded") || fail "no question about the loaded script"
xdotool windowfocus --sync "$question"
xdotool key Return
received $'W00ABC\r' || fail "the script's line did not arrive"

# Choose "VQB021 with VQ370" from the Board/Chip menu. The port is open (the
# script used it), so the question whether to go on comes first, then the com
# port frame; both are confirmed with OK, which lies at the same place in
# both frames (240..975 x 2520..2895 twips: 16..65 x 168..193 pixels).
main=$(window "Vantor - Quellith") || fail "no main window"
xdotool windowfocus --sync "$main"
xdotool key alt+b
sleep 0.5
xdotool key Down Return
for step in question "com port frame"; do
    dialog=$(window "Dialog") || fail "the $step did not come up"
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    xdotool mousemove --sync $((X + 40)) $((Y + 180))
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.5
done
xdotool search --onlyvisible --name "^Dialog\$" >/dev/null 2>&1 && fail "a frame of the dialog is still open"

# The input line has the focus again; type a line (no address prefix: no network chip).
xdotool type --delay 20 "hello"
xdotool key Return
received $'W00ABC\rhello\r' || fail "the typed line did not arrive"
echo "end to end: OK"
