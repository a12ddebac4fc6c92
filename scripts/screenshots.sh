#!/usr/bin/env bash
# Runs Vantor under Xvfb against simulated mice and saves screenshots of the assignment page of
# each layout, the sensitivity page, the no-mouse state, the restart state, the macro and script
# editors with their timelines (whole, 37 lanes, zoomed in a window of their own), what the next
# save writes and the notice about bytes that did not hold.
# Usage: scripts/screenshots.sh [output folder] [build folder]
#        scripts/screenshots.sh --readme [build folder]   (only the README's pictures in docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
readme=0
if [ "${1:-}" = "--readme" ]; then
    readme=1
    shift
    set -- docs "$@"
fi
out="${1:-screenshots}"
build="${2:-build/release}"
if [ ! -x "$build/src/app/vantor" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
    cmake --build "$build" --target vantor
fi
mkdir -p "$out"
shot() { # name, models, scene
    rm -f "$out/$1.png"
    QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" \
        "$build/src/app/vantor" "--simulate=$2" --screenshot "$out/$1.png" --scene "$3"
    [ -s "$out/$1.png" ] || { echo "no screenshot for $1" >&2; exit 1; }
    echo "$out/$1.png"
}
if [ "$readme" = 1 ]; then
    shot window 0603 buttons
    shot timeline-macro 0603 macro
    shot timeline-macro-loops 0603 macro-loops
    shot timeline-script 0603 script-long
    shot timeline-burst 0603 timeline-burst
    shot timeline-lanes 0603 timeline-lanes
    shot timeline-zoom 0603 timeline-zoom
    exit 0
fi
shot buttons-layout0 0603 buttons
shot buttons-layout1 0703 buttons
shot buttons-layout2 0705:0801 buttons
shot parameters 0603 parameters
shot sensitivity 0703 sensitivity
shot no-mouse none nomouse
shot restart 0603 restart
shot busy 0603 busy
shot macro 0603 macro
shot script 0603 script
shot macro-loops 0603 macro-loops
shot script-long 0603 script-long
shot timeline-burst 0603 timeline-burst
shot timeline-lanes 0603 timeline-lanes
shot timeline-zoom 0603 timeline-zoom
shot summary 0603 summary
shot summary-editor 0603 summary-editor
shot verify 0603 verify
