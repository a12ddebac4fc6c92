#!/usr/bin/env bash
# Builds the Debian package from a Release build (build/package) and checks that it holds both
# programs, the desktop entry, the icon and the udev rule. Prints the package's path. BUILD (the
# first argument) may name another Release build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF \
        -DVANTOR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target vantor vantorctl
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/vantor_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/vantor ./usr/bin/vantorctl ./usr/share/applications/vantor.desktop \
         ./usr/share/icons/hicolor/scalable/apps/vantor.svg ./usr/lib/udev/rules.d/70-vantor.rules; do
    if ! grep -q " $f\$" <<<"$contents"; then
        echo "package.sh: $deb lacks $f" >&2
        exit 1
    fi
done
dpkg-deb -I "$deb" postinst | grep -q "udevadm control --reload-rules" || {
    echo "package.sh: $deb does not reload udev after installing" >&2
    exit 1
}
echo "$deb"
