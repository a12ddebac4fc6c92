#!/usr/bin/env bash
# Builds the fuzz tree (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every fuzz target for SECONDS (default 60) with its seed corpus, JOBS targets at a time (default:
# all of them). Inputs that grow the coverage go to build/fuzz/corpus/TARGET (the seed corpora in
# the repository stay as they are); a crash leaves its input in build/fuzz/findings. Prints per
# target the inputs run, inputs a second, the edges covered and the findings; the status is 1 when
# any target found something.
#   scripts/fuzz.sh            one minute each
#   scripts/fuzz.sh 1800       the long form (see the README for the figures to expect)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build/fuzz
# Options of a target's own. The simulate-state target keeps its inputs short: a whole mouse's
# memory in hex is 12 KB, and what the reader checks is all in the first lines.
options_of() {
    case "$1" in
    fuzz_sim_state) echo "-max_len=2048" ;;
    esac
}
# Every target the fuzz tree declares (vantor_add_fuzzer in fuzz/*/CMakeLists.txt), with its corpus.
targets=()
for list in fuzz/*/CMakeLists.txt; do
    dir=$(dirname "$list")
    while read -r name corpus; do
        [ -n "$name" ] && targets+=("$name $dir/$corpus $(options_of "$name")")
    done < <(tr '\n' ' ' <"$list" | grep -o 'vantor_add_fuzzer([^)]*)' |
        sed -E 's/vantor_add_fuzzer\(([^ ]+) .*CORPUS \$\{CMAKE_CURRENT_SOURCE_DIR\}\/([^ )]+).*/\1 \2/')
done
jobs=${JOBS:-${#targets[@]}}

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF >/dev/null || exit 2
names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done
cmake --build "$out" -j "${BUILD_JOBS:-4}" --target "${names[@]}" >/dev/null || exit 2
mkdir -p "$out/findings" "$out/logs"

# One target: its name, its seed corpus, options of its own.
run_target() {
    local name=$1 seeds=$2 binary
    shift 2
    binary=$(find "$out/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
    mkdir -p "$out/corpus/$name"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
        "$binary" "$@" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$out/findings/$name-" "$out/corpus/$name" "$seeds" \
        >"$out/logs/$name.log" 2>&1
}

running=0
for entry in "${targets[@]}"; do
    run_target ${entry} &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

status=0
printf '%-24s %14s %10s %8s %9s\n' target inputs inputs/s edges findings
for entry in "${targets[@]}"; do
    name=${entry%% *}
    log="$out/logs/$name.log"
    inputs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -n 1)
    edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*')
    findings=$(find "$out/findings" -name "$name-*" | wc -l)
    printf '%-24s %14s %10s %8s %9s\n' "$name" "${inputs:-?}" "${rate:-?}" "${edges:-?}" "$findings"
    [ "$findings" -eq 0 ] && [ -n "$inputs" ] || status=1
done
exit "$status"
