#!/usr/bin/env bash
# Installs what is missing, then checks the habits and runs every test in the normal build (warnings
# are errors), the engine's tests built with clang, every test again under AddressSanitizer and
# UndefinedBehaviorSanitizer and again under ThreadSanitizer; then fuzzes the parsers for a bounded
# count and runs clang-tidy over src/.
# ccache, where installed, lets the builds share what they compiled before.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

echo "== layers"
python3 scripts/check_layers.py
echo "== format"
bash scripts/format.sh --check

# VANTOREL_JOBS caps the parallel jobs where several checkouts build on one machine.
jobs="${VANTOREL_JOBS:-$(nproc)}"

# On CI the disk may be small: each extra build goes once its tests have passed (the normal build
# stays, clang-tidy reads its compile commands).
drop_build() {
  if [[ -n "${CI:-}" ]]; then rm -rf "$1"; fi
}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  "${launcher[@]}"
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs"

# The engine again with clang, warnings as errors too, so code that only one compiler accepts shows
# at once; the windows need Qt's GCC build and stay with GCC.
echo "== engine with clang"
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVANTOREL_GUI=OFF \
  -DVANTOREL_WERROR=ON "${launcher[@]}"
cmake --build build-clang -j"$jobs"
echo "== engine tests with clang"
ctest --test-dir build-clang --output-on-failure -j"$jobs"
drop_build build-clang

echo "== build with sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTOREL_WERROR=ON -DVANTOREL_SANITIZE=ON "${launcher[@]}"
cmake --build build-sanitize -j"$jobs"
echo "== tests with sanitizers"
sanitized_tests() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" "$@"
}
# LeakSanitizer's stop-the-world tracer now and then dies at a test's exit ("Tracer caught signal 11")
# before it reports anything. Those tests alone are run once more, and only when every failure was
# that crash and no sanitizer reported a fault; any other failure fails at once.
if ! sanitized_tests 2>&1 | tee build-sanitize/tests.log; then
  failed="$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(\*\*\*|Failed)' build-sanitize/tests.log || true)"
  tracer="$(grep -c 'LeakSanitizer has encountered a fatal error' build-sanitize/tests.log || true)"
  if [[ "$failed" -eq 0 || "$failed" -ne "$tracer" ]] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:' build-sanitize/tests.log; then
    exit 1
  fi
  echo "== $failed test(s) lost to the leak checker's tracer, run again"
  sanitized_tests --rerun-failed
fi
drop_build build-sanitize

echo "== build with ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_WERROR=ON -DVANTOREL_TSAN=ON "${launcher[@]}"
cmake --build build-tsan -j"$jobs"
echo "== tests with ThreadSanitizer"
# The install tests start the installed program outside the build; the rest is every engine,
# command and window test. tests/tsan.supp says why Qt's own races are left out.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -E '^install_'
drop_build build-tsan

echo "== fuzz"
bash scripts/fuzz.sh

echo "== clang-tidy"
run-clang-tidy -p build -j"$jobs" -quiet "$PWD/src/" > build/clang-tidy.log 2>&1 || {
  grep -E 'warning:|error:' build/clang-tidy.log | sort -u
  exit 1
}
