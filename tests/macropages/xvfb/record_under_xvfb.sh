#!/bin/sh
# Runs the macro page under Xvfb against a simulated mouse, types a macro with real X key events
# and prints the recorded rows and the mouse's bytes. Usage: record_under_xvfb.sh BUILD_DIR [SHOTS]
set -e
build=${1:?build directory}
shots=${2:-$(mktemp -d)}
demo="$build/tests/macropages/xvfb/macro_record_demo"
cat > "$shots/drive.sh" <<'DRIVE'
#!/bin/sh
"$1" 8 "$2" &
pid=$!
sleep 2
win=$(xdotool search --sync --name MacroDemo | head -n 1)
xdotool windowfocus --sync "$win" || true
# Onto the recording surface, then keys with pauses between them.
xdotool mousemove --window "$win" 546 372
xdotool keydown Shift_L; sleep 0.1; xdotool key h; xdotool keyup Shift_L
sleep 0.2
xdotool key i
sleep 0.3
xdotool keydown Shift_R; xdotool key a; xdotool keyup Shift_R
xdotool click 1
wait $pid
DRIVE
chmod +x "$shots/drive.sh"
xvfb-run -a -s "-screen 0 1024x768x24" "$shots/drive.sh" "$demo" "$shots"
echo "screenshots in $shots"
