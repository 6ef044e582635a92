#!/usr/bin/env bash
# Builds the parsers' fuzz targets with clang and runs each over a copy of its seed corpus
# (tests/fuzz/corpus/<name>), so the tree stays as it is. By default every target runs a bounded
# number of inputs; by hand, run longer or only some targets:
#   bash scripts/fuzz.sh                                  # every target, FUZZ_RUNS inputs each
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh registry_file   # ten minutes on one target
# A failing input is written to build-fuzz/crashes/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(registry_file language_file copy_list store_index junk_report export_list)
(($#)) && targets=("$@")
runs="${FUZZ_RUNS:-3000}"
seconds="${FUZZ_SECONDS:-}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVANTOREL_FUZZ=ON \
  -DVANTOREL_GUI=OFF -DVANTOREL_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j"${VANTOREL_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

mkdir -p build-fuzz/crashes
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  mkdir -p "$work"
  limit=(-runs="$runs")
  [ -n "$seconds" ] && limit=(-max_total_time="$seconds")
  echo "== fuzz $t"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/tests/fuzz/fuzz_$t" "${limit[@]}" -print_final_stats=0 \
    -artifact_prefix="build-fuzz/crashes/$t-" "$work" "tests/fuzz/corpus/$t" 2>&1 | grep -E '^(Done|INFO: seed corpus)|ERROR|SUMMARY|==[0-9]+==' || true
  if compgen -G "build-fuzz/crashes/$t-*" >/dev/null; then
    echo "fuzz_$t found a failing input: $(ls build-fuzz/crashes/$t-*)"
    exit 1
  fi
done
