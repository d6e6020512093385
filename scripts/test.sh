#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test: the headless suites and the GTK
# suites, the latter on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DQORVEL_TESTS=ON -DQORVEL_BENCH=ON -DQORVEL_SANITIZE=ON >/dev/null
cmake --build build/test -j"$(nproc)"
# The Intel HEX reader under libFuzzer (clang, ASan, UBSan): the kept regression inputs, then a
# bounded run from the seed corpus. New inputs go to build/fuzz/corpus, crashes to build/fuzz/.
cmake -S fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j"$(nproc)"
build/fuzz/hex_reader_fuzzer fuzz/regressions/* >build/fuzz/regressions.log 2>&1 ||
  { cat build/fuzz/regressions.log; exit 1; }
mkdir -p build/fuzz/corpus
build/fuzz/hex_reader_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
  -artifact_prefix=build/fuzz/ build/fuzz/corpus fuzz/corpus fuzz/regressions >build/fuzz/run.log 2>&1 ||
  { tail -n 60 build/fuzz/run.log; echo "The HEX reader fuzzer found a fault: keep the input in fuzz/regressions"; exit 1; }
grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added)" build/fuzz/run.log || true
cd build/test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="print_stacktrace=1"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
# Root reads and writes any file, so the tests of files without permission skip under root: they
# run again as an unprivileged user, with their temporary folders made by that user.
permission_tests='*WithoutPermission*'
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups test -x ./qorvel_tests; then
    log=$(mktemp)
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env TMPDIR=/tmp \
      ./qorvel_tests --gtest_filter="$permission_tests" >"$log" 2>&1 || { cat "$log"; rm -f "$log"; exit 1; }
    if grep -q "SKIPPED" "$log" || ! grep -q "PASSED" "$log"; then
      cat "$log"
      rm -f "$log"
      echo "The permission tests did not run as the unprivileged user"
      exit 1
    fi
    grep -E "^\[  PASSED  \]" "$log" | sed 's/^/as nobody: /'
    rm -f "$log"
  else
    echo "The permission tests were skipped: no unprivileged user can run $(pwd)/qorvel_tests"
  fi
fi
