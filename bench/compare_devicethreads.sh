#!/bin/bash
# Runs bench_devicethreads' editor on two builds of the simulated-devices
# program at the same time, each on cores of its own, swapping the cores every
# round, so that both meet the same noise of a shared or virtual machine.
#   bench/compare_devicethreads.sh BUILD_DIR OTHER_BUILD_DIR [ROUNDS] [CORES_A] [CORES_B]
# CORES_A and CORES_B are taskset lists (0,1 and 2,3). QUOR_BENCH_SECONDS and
# QUOR_BENCH_SCENARIOS pass through (30 and editor by default).
set -eu
build=$(realpath "$1")
other=$(realpath "$2")
rounds=${3:-6}
cores_a=${4:-0,1}
cores_b=${5:-2,3}
export QUOR_BENCH_SECONDS=${QUOR_BENCH_SECONDS:-30}
export QUOR_BENCH_SCENARIOS=${QUOR_BENCH_SCENARIOS:-editor}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() { # cores program output
    QUOR_BENCH_SIM_PROGRAM=$2 taskset -c "$1" "$build/bench/bench_devicethreads" >"$3" 2>&1 || true
}
summary() {
    grep -E '^[a-z]+: .*cpu' "$1" | sed 's/ wake-ups.*//' | tr '\n' ' '
}

for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) = 1 ]; then mine=$cores_a; theirs=$cores_b; else mine=$cores_b; theirs=$cores_a; fi
    run "$mine" "$build/tests/kestro-quor-engine-sim" "$out/this" &
    run "$theirs" "$other/tests/kestro-quor-engine-sim" "$out/other"
    wait
    echo "round $round: this (cores $mine) $(summary "$out/this")| other (cores $theirs) $(summary "$out/other")"
    grep -h 'colour frames' "$out/this" | sed 's/^ */    this:  /'
    grep -h 'colour frames' "$out/other" | sed 's/^ */    other: /'
done
