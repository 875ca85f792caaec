#!/usr/bin/env bash
# Runs every benchmark on an optimised build and prints one table: each action's speed, its
# baseline, the ratio of the two measured in the same run, and the goal. Take the figures on
# a quiet machine: the ratios hold up under load better than the times, but not entirely.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/install-deps.sh wamerican fortunes-min fortunes python3-sklearn
cmake --preset bench >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null

out=build-bench/results
mkdir -p "$out"
for program in metaphone3_benchmark detectlang_benchmark transliterate_benchmark \
               bagofword_benchmark correctspelling_benchmark similarity_benchmark; do
    echo "running $program ..." >&2
    "build-bench/$program" --benchmark_out="$out/$program.json" --benchmark_out_format=json \
        >"$out/$program.log" 2>&1
done
python3 scripts/benchmark_table.py "$out"
