#!/usr/bin/env bash
# Installs the Debian packages Vantor needs to build, run and test, when any is missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libhidapi-dev libudev-dev libgtest-dev
          libbenchmark-dev xvfb xauth x11-xkb-utils xdotool clang libclang-rt-14-dev dpkg-dev
          libtomlplusplus-dev lintian scdoc appstream bash-completion)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
