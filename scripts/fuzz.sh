#!/usr/bin/env bash
# Builds the fuzz tree (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# every fuzz target for SECONDS (default 60) with its seed corpus, JOBS targets at a time (default:
# all of them), each target in WORKERS processes (default 1) that share its corpus folder: each
# worker takes up what the others found when it reloads the folder. Inputs that grow the coverage
# go to build/fuzz/corpus/TARGET (the seed corpora in the repository stay as they are); a crash
# leaves its input in build/fuzz/findings. TARGETS="fuzz_a fuzz_b" runs only those targets. Prints
# per target the inputs run and the inputs a second (both summed over its workers), the edges
# covered (the most any worker reached) and the findings; the status is 1 when any target found
# something. Each worker writes its own log to build/fuzz/logs (TARGET.log, with workers
# TARGET.1.log, TARGET.2.log, ...). FIRST_WORKER=K numbers the workers from K on, so that a second
# run adds workers to a target that is still running without touching the first run's logs.
#   scripts/fuzz.sh                        one minute each
#   WORKERS=4 scripts/fuzz.sh 3600         the long form (see the README for the figures to expect)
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
if [ -n "${TARGETS:-}" ]; then
    chosen=()
    for entry in "${targets[@]}"; do
        for wanted in $TARGETS; do
            [ "${entry%% *}" = "$wanted" ] && chosen+=("$entry")
        done
    done
    [ "${#chosen[@]}" -gt 0 ] || { echo "fuzz.sh: no target named in TARGETS: $TARGETS" >&2; exit 2; }
    targets=("${chosen[@]}")
fi
jobs=${JOBS:-${#targets[@]}}
workers=${WORKERS:-1}
first=${FIRST_WORKER:-1}
for count in "$workers" "$first"; do
    case "$count" in
    '' | *[!0-9]* | 0)
        echo "fuzz.sh: WORKERS and FIRST_WORKER must be whole numbers of 1 or more" >&2
        exit 2
        ;;
    esac
done

CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF -DVANTOR_BENCH=OFF >/dev/null || exit 2
names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done
cmake --build "$out" -j "${BUILD_JOBS:-4}" --target "${names[@]}" >/dev/null || exit 2
mkdir -p "$out/findings" "$out/logs"

# The logs of a target's workers.
logs_of() {
    if [ "$workers" -eq 1 ] && [ "$first" -eq 1 ]; then
        echo "$out/logs/$1.log"
    else
        for w in $(seq "$first" $((first + workers - 1))); do echo "$out/logs/$1.$w.log"; done
    fi
}

# One target: its name, its seed corpus, options of its own; its workers side by side.
run_target() {
    local name=$1 seeds=$2 binary log
    shift 2
    binary=$(find "$out/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
    mkdir -p "$out/corpus/$name"
    for log in $(logs_of "$name"); do
        rm -f "$log"
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
            "$binary" "$@" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
            -rss_limit_mb=2048 -artifact_prefix="$out/findings/$name-" "$out/corpus/$name" \
            "$seeds" >"$log" 2>&1 &
    done
    wait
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
# A figure of one log: the last value after LABEL, empty when the log has none.
figure() {
    grep -o "$1 *[0-9]*" "$2" | grep -o '[0-9]*$' | tail -n 1
}
for entry in "${targets[@]}"; do
    name=${entry%% *}
    inputs=0 rate=0 edges=0 missing=0
    for log in $(logs_of "$name"); do
        done_inputs=$(figure 'stat::number_of_executed_units:' "$log")
        done_rate=$(figure 'stat::average_exec_per_sec:' "$log")
        done_edges=$(figure 'cov:' "$log")
        [ -n "$done_inputs" ] || missing=1
        inputs=$((inputs + ${done_inputs:-0}))
        rate=$((rate + ${done_rate:-0}))
        [ "${done_edges:-0}" -gt "$edges" ] && edges=$done_edges
    done
    [ "$missing" -eq 0 ] || inputs=""
    [ "$edges" -gt 0 ] || edges=""
    findings=$(find "$out/findings" -name "$name-*" | wc -l)
    printf '%-24s %14s %10s %8s %9s\n' "$name" "${inputs:-?}" "${rate:-?}" "${edges:-?}" "$findings"
    [ "$findings" -eq 0 ] && [ -n "$inputs" ] || status=1
done
exit "$status"
