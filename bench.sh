#!/usr/bin/env bash
# ./bench.sh   installs what is missing, builds in Release (build-release/), runs every
#              benchmark and writes docs/performance.md. Takes a few minutes; run it on a
#              quiet machine, as other work shows in every figure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

# Google Benchmark for the in-process figures; Xvfb, openbox and xdpyinfo (in the common
# list) for the start-up runs under X.
vextor_install libbenchmark-dev

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVEXTOR_BENCHMARKS=ON >/dev/null
cmake --build build-release --parallel "$(nproc)" --target bench-run

# The runs may write to the database: they get a copy of the shipped folder.
work=build-release/bench-work
rm -rf "$work"
mkdir -p "$work"
cp -r build-release/shipped/full "$work/full"

# A virtual screen with a window manager (without one, maximized windows stay small).
n=90; while [[ -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'kill ${wm:-} $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=":$n" openbox >/dev/null 2>&1 & wm=$!
sleep 0.5

build-release/bin/bench-run --bin build-release/bin --folder "$work/full" --display ":$n" \
    --schema data/schema.sql --notes bench/notes.md --out docs/performance.md "$@"
