#!/bin/sh
# Runs a command on a fresh virtual X server with a window manager, as a user's desktop would:
#   under-window-manager.sh XVFB_RUN OPENBOX COMMAND [ARG...]
# The window-manager tests read the X properties that only a real X server holds.
xvfb_run=$1
openbox=$2
shift 2
exec "$xvfb_run" -a -s "-screen 0 1280x900x24" sh -c '
    openbox=$1
    shift
    "$openbox" >/dev/null 2>&1 &
    wm=$!
    # Wait until the window manager has taken the screen.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        [ "$tries" -gt 100 ] && break
        sleep 0.1
    done
    QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$wm" 2>/dev/null
    exit $status
' sh "$openbox" "$@"
