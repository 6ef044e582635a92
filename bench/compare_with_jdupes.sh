#!/bin/sh
# Times vantorel-bench and `jdupes -r` on the same tree, warm cache, alternating runs, and prints
# the wall time and peak memory (maximum resident set) of each run from /usr/bin/time -v.
#
#   bench/compare_with_jdupes.sh BENCH TREE [RUNS] [vantorel-bench options...]
set -eu

bench=$1
tree=$2
runs=${3:-3}
shift 2
[ $# -gt 0 ] && shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT

measure() {
  name=$1
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$log"
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  printf '%-15s wall %8s   peak %7s KiB\n' "$name" "$wall" "$rss"
}

# Warm the cache: read every file once.
find "$tree" -type f -exec cat {} + >/dev/null
for run in $(seq "$runs"); do
  measure vantorel-bench "$bench" "$@" "$tree"
  measure "jdupes -r" jdupes -r "$tree"
done
