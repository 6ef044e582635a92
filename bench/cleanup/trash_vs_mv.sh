#!/usr/bin/env bash
# trash_vs_mv.sh trash|mv|make DIR N: N pairs of equal files made under DIR, then the copies
# moved to the trash by the cleanup (trash), moved into one folder by mv (mv), or nothing (make).
# Each run starts from a new tree, so a timer can repeat it; the making costs both alike.
set -euo pipefail
bench=${VANTOREL_CLEANUP_BENCH:-$(dirname "$0")/../../build/bench/vantorel-cleanup-bench}
mode=$1 dir=$2 pairs=$3
"$bench" make "$dir" "$pairs"
case $mode in
  trash) "$bench" trash "$dir" >/dev/null ;;
  mv) find "$dir/tree/copies" -type f -exec mv -t "$dir/moved" {} + ;;
  make) ;;
  *) echo "usage: trash_vs_mv.sh trash|mv|make DIR N" >&2; exit 2 ;;
esac
