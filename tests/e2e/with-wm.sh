#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on the current X display (xvfb-run's) under the openbox
# window manager, on the xcb platform: windows get a frame, and their final
# size, only after they are shown, as on a user's desktop.
#   with-wm.sh COMMAND [ARGS...]
set -euo pipefail
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
cleanup() {
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The manager is up once it answers for the desktops (an EWMH property only
# a window manager sets). On a loaded machine that can take seconds: the
# wait is long, and ends as soon as it answers.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    xdotool get_num_desktops >/dev/null 2>&1 && break
    sleep 0.05
done
xdotool get_num_desktops >/dev/null 2>&1 || { echo "openbox did not start" >&2; cat "$work/wm.log" >&2; exit 1; }
"$@"
