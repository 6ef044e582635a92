#!/usr/bin/env bash
# acts.sh MODE DIR N: N pairs of equal files made under DIR/tree, then one of each pair dealt with:
#   trash, delete, link   by the cleanup (vantorel-cleanup-bench): into the trash, deleted for good,
#                         replaced by a hard link to the other
#   mv                    the copies moved into one folder by mv
#   jdupes                jdupes finds the pairs and does nothing more (its search alone)
#   jdupes-delete         jdupes -d -N: finds them and deletes all but one of each
#   jdupes-link           jdupes -L: finds them and hard-links them
#   seen                  the cleanup's start alone: every file looked up as a search leaves it
#   make                  nothing more
# Each run starts from a new tree, so a timer can repeat it: the making costs every mode alike,
# and the searches are taken out by timing `seen` and `jdupes` alone. With N given as "-" the
# tree made beforehand in DIR is taken as it is (make it, then sync, so that only the act is timed).
set -euo pipefail
bench=${VANTOREL_CLEANUP_BENCH:-$(dirname "$0")/../../build/bench/vantorel-cleanup-bench}
mode=$1 dir=$2 pairs=$3
[ "$pairs" = - ] || "$bench" make "$dir" "$pairs"
case $mode in
  seen | trash | delete | link) "$bench" "$mode" "$dir" >/dev/null ;;
  mv) find "$dir/tree/copies" -type f -exec mv -t "$dir/moved" {} + ;;
  jdupes) jdupes -r -q "$dir/tree" >/dev/null ;;
  jdupes-delete) jdupes -r -q -d -N "$dir/tree" >/dev/null ;;
  jdupes-link) jdupes -r -q -L "$dir/tree" >/dev/null ;;
  make) ;;
  *) echo "usage: acts.sh seen|trash|delete|link|mv|jdupes|jdupes-delete|jdupes-link|make DIR N" >&2; exit 2 ;;
esac
