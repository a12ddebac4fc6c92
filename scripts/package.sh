#!/usr/bin/env bash
# Builds the Debian package from a Release build (build/package) and checks it: the files it must
# hold, lintian without an error or a warning (its overrides name only the system's own message
# spellings), the man pages render cleanly, the bash completion completes, the AppStream
# metainfo validates, the changelog names the package's version. Prints the package's path and
# lintian's output. BUILD (the first argument) may name another Release build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/package}
fail() {
    echo "package.sh: $*" >&2
    exit 1
}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF \
        -DVANTOR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target vantor vantorctl vantor_package_files
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/vantor_*.deb | head -n 1)
version=$(dpkg-deb -f "$deb" Version)

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/vantor ./usr/bin/vantorctl ./usr/share/applications/vantor.desktop \
         ./usr/share/icons/hicolor/scalable/apps/vantor.svg ./usr/lib/udev/rules.d/70-vantor.rules \
         ./usr/share/man/man1/vantor.1.gz ./usr/share/man/man1/vantorctl.1.gz \
         ./usr/share/bash-completion/completions/vantorctl \
         ./usr/share/metainfo/org.example.vantor.metainfo.xml \
         ./usr/share/doc/vantor/copyright ./usr/share/doc/vantor/changelog.gz \
         ./usr/share/lintian/overrides/vantor; do
    grep -q " $f\$" <<<"$contents" || fail "$deb lacks $f"
done
dpkg-deb -I "$deb" postinst | grep -q "udevadm control --reload-rules" ||
    fail "$deb does not reload udev after installing"

# lintian: no error, no warning. Its whole output (overridden tags shown) is printed.
echo "lintian $(lintian --version | cut -d' ' -f2):"
lintian --pedantic --display-info --show-overrides "$deb" || true
lintian --fail-on error,warning "$deb" >/dev/null || fail "lintian reports errors or warnings"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# The changelog is of this version.
zcat "$root/usr/share/doc/vantor/changelog.gz" | head -n 1 | grep -q "^vantor ($version)" ||
    fail "the changelog does not start with version $version"

# The man pages render without a warning and name what the programs do.
for page in vantor vantorctl; do
    warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "man page $page(1): $warnings"
done
man_text=$(zcat "$root/usr/share/man/man1/vantorctl.1.gz" | groff -man -Tascii -P-cbou 2>/dev/null)
for word in list info backup restore verify profile macro script --quiet --yes --device; do
    grep -q -- "$word" <<<"$man_text" || fail "vantorctl(1) does not mention $word"
done

# The metainfo is valid and names the desktop entry the package holds.
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.example.vantor.metainfo.xml" \
    >/dev/null || fail "the AppStream metainfo does not validate"
grep -q '<launchable type="desktop-id">vantor.desktop</launchable>' \
    "$root/usr/share/metainfo/org.example.vantor.metainfo.xml" ||
    fail "the metainfo does not launch vantor.desktop"

# The completion, as bash loads it, completes commands, files by extension and the mice that
# list shows (a simulated bus, through the packaged program).
completion=$(cd "$root" && PATH="$root/usr/bin:$PATH" bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    source usr/share/bash-completion/completions/vantorctl
    mkdir -p files && touch files/a.vbk files/b.pf0 files/c.mac files/d.txt
    ask() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
            COMPREPLY=(); _vantorctl vantorctl; echo "$*|${COMPREPLY[*]}"; }
    ask vantorctl res
    ask vantorctl restore files/
    ask vantorctl profile import 1 files/
    ask vantorctl macro export 1 ""
    ask vantorctl --simulate=0603,0705 --device ""
')
expect() {
    grep -qF -- "$1" <<<"$completion" || fail "bash completion: expected $1, got: $completion"
}
expect "vantorctl res|restore"
expect "vantorctl restore files/|files/a.vbk"
expect "vantorctl profile import 1 files/|files/b.pf0"
expect "vantorctl macro export 1 |M 4 5 6 7 8"
expect "--device |1 /dev/hidraw-sim1 3a1d:0066:0603 2 /dev/hidraw-sim2 3a1d:0121:0705"
grep -qF "d.txt" <<<"$completion" && fail "bash completion offers a file of another kind"
echo "$deb"
