#!/bin/sh
# Runs the keyboard layout check for a German and a French layout, each on an X server of its own.
# Usage: layout_keys.sh CHECK_PROGRAM. Exit code 77 (skipped) only where no X server can start or
# its layout cannot be set.
check=${1:?check program}
for tool in xvfb-run Xvfb setxkbmap; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed, so no X server with another keyboard layout can start"
        exit 77
    fi
done
if ! command -v xdotool >/dev/null 2>&1; then
    echo "FAIL: xdotool is not installed (scripts/deps.sh installs it)"
    exit 1
fi
if ! xvfb-run -a -s "-screen 0 640x480x24" setxkbmap -layout us >/dev/null 2>&1; then
    echo "SKIP: Xvfb with setxkbmap cannot start here"
    exit 77
fi
status=0
for layout in de fr; do
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$check" "$layout"
    result=$?
    [ "$result" -eq 0 ] || status=$result
done
exit $status
