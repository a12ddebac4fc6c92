#!/usr/bin/env bash
# Builds Vantor and runs it; arguments go to the program (for example --simulate).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF
cmake --build build/release --target vantor
exec build/release/src/app/vantor "$@"
