#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test: the headless suites and the GTK
# suites, the latter on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQORVEL_TESTS=ON -DQORVEL_BENCH=ON -DQORVEL_SANITIZE=ON >/dev/null
cmake --build build/test -j"$(nproc)"
cd build/test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="print_stacktrace=1"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
