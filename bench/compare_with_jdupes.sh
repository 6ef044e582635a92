#!/bin/sh
# Times vantorel-bench and `jdupes -r` (and, with --floor, the read-floor program) on the same
# tree, runs alternating, and prints the wall time and peak memory (maximum resident set) of each
# run from /usr/bin/time -v, then the medians and vantorel's ratios.
#
#   bench/compare_with_jdupes.sh [--cold] [--cpus LIST] [--floor FLOOR] BENCH TREE [RUNS] [bench options...]
#
# --cold drops the page cache before every run (root only: sync; echo 3 > /proc/sys/vm/drop_caches);
# otherwise the cache is warmed once by reading every file. --cpus runs every program under
# `taskset -c LIST`. FLOOR may carry options: --floor 'build-bench/bench/read-floor --copies'.
set -eu

cold=0
cpus=
floor=
while [ $# -gt 0 ]; do
  case $1 in
    --cold) cold=1; shift ;;
    --cpus) cpus=$2; shift 2 ;;
    --floor) floor=$2; shift 2 ;;
    *) break ;;
  esac
done
bench=$1
tree=$(cd "$2" && pwd)
runs=${3:-3}
shift 2
[ $# -gt 0 ] && shift
log=$(mktemp)
times=$(mktemp)
out=$(mktemp)
trap 'rm -f "$log" "$times" "$out"' EXIT

seconds() {  # h:mm:ss or m:ss.cc to seconds
  echo "$1" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }'
}

measure() {
  name=$1
  shift
  [ "$cold" = 1 ] && { sync; echo 3 >/proc/sys/vm/drop_caches; }
  if [ -n "$cpus" ]; then set -- taskset -c "$cpus" "$@"; fi
  /usr/bin/time -v "$@" >"$out" 2>"$log"
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  secs=$(seconds "$wall")
  # read-floor times its own work (its --copies search beforehand is not part of the floor).
  [ "$name" = read-floor ] && { secs=$(awk '/^total/ { print $2 }' "$out"); wall="${secs}s"; }
  printf '%-15s wall %8s   peak %7s KiB\n' "$name" "$wall" "$rss"
  echo "$name $secs $rss" >>"$times"
}

median() {  # name column
  awk -v n="$1" -v c="$2" '$1 == n { print $c }' "$times" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

[ "$cold" = 1 ] || find "$tree" -type f -exec cat {} + >/dev/null
for run in $(seq "$runs"); do
  measure vantorel-bench "$bench" "$@" "$tree"
  measure jdupes jdupes -r "$tree"
  # shellcheck disable=SC2086 # FLOOR may carry options (read-floor --copies)
  [ -z "$floor" ] || measure read-floor $floor "$tree"
done
vt=$(median vantorel-bench 2); vm=$(median vantorel-bench 3)
jt=$(median jdupes 2); jm=$(median jdupes 3)
printf 'medians: vantorel %ss %sKiB, jdupes %ss %sKiB' "$vt" "$vm" "$jt" "$jm"
if [ -n "$floor" ]; then ft=$(median read-floor 2); printf ', read-floor %ss' "$ft"; fi
echo
awk -v vt="$vt" -v jt="$jt" -v vm="$vm" -v jm="$jm" \
  'BEGIN { printf "ratios vs jdupes: time %.2f, peak memory %.2f", vt / jt, vm / jm }'
if [ -n "$floor" ]; then awk -v vt="$vt" -v ft="$ft" 'BEGIN { printf "; time vs read-floor %.2f", vt / ft }'; fi
echo
