#!/usr/bin/env bash
# One deck, three ways, ROUNDS times (dw_fork_after_open):
#   one process renders every slide; two processes each open it and render half, side by
#   side; one process opens it, forks, and each renders half.
# Wall and CPU (user + sys of every process) from /usr/bin/time; the pictures of the two
# other ways are compared with the one process's, leaving out slides that two one-process
# runs drew differently (LibreOffice does not draw every slide the same each time).
#   bench/fork_compare.sh DECK [ROUNDS] [BUILD_DIR]
# The LibreOffice is DW_LIBREOFFICE_PROGRAM's; SAL_LOK_OPTIONS=unipoll as the caller sets it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deck=$(realpath "$1")
rounds=${2:-2}
bin=${3:-$here/build}/bin/dw_fork_after_open
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
cpu() { awk '/^TIME/ { s += $3 + $4 } END { printf "%.2f", s }' "$@"; }
timed() { local out=$1; shift; /usr/bin/time -f "TIME %e %U %S" -o "$out" "$@" 2>>"$work/log"; }

count=$(unzip -p "$deck" content.xml 2>/dev/null | grep -o '<draw:page ' | wc -l || true)
echo "deck: $deck; LibreOffice: ${DW_LIBREOFFICE_PROGRAM:-system}; SAL_LOK_OPTIONS=${SAL_LOK_OPTIONS:-}"
printf '%-6s %-22s %8s %8s %s\n' round way wall cpu "pictures"
for round in $(seq "$rounds"); do
  echo "load: $(cat /proc/loadavg)" >>"$work/log"
  timed "$work/one.time" "$bin" single "$work/one$round.txt" "$deck"
  printf '%-6s %-22s %8s %8s\n' "$round" "one process" \
    "$(awk '{print $2}' "$work/one.time")" "$(cpu "$work/one.time")"

  half=$(( (count + 1) / 2 ))
  start=$(now)
  timed "$work/a.time" "$bin" single "$work/a.txt" "$deck" 1 "$half" &
  timed "$work/b.time" "$bin" single "$work/b.txt" "$deck" $((half + 1)) "$count" &
  wait
  wall=$(echo "$(now) - $start" | bc)
  cat "$work/a.txt" "$work/b.txt" | sort -n >"$work/two.txt"
  printf '%-6s %-22s %8.2f %8s %s\n' "$round" "two processes" "$wall" \
    "$(cpu "$work/a.time" "$work/b.time")" \
    "$(wc -l <"$work/two.txt") drawn"

  timed "$work/fork.time" "$bin" fork "$work/fork.txt" "$deck"
  cat "$work/fork.txt" "$work/fork.txt.child" | sort -n >"$work/fork$round.txt"
  printf '%-6s %-22s %8s %8s %s\n' "$round" "one open, forked" \
    "$(awk '{print $2}' "$work/fork.time")" "$(cpu "$work/fork.time")" \
    "$(wc -l <"$work/fork$round.txt") drawn"
  grep -E "fork\(\) took|threads at the fork|child: (after fork|at the end|first)" "$work/log" \
    | tail -5 | sed 's/^/         /'
  cp "$work/two.txt" "$work/two$round.txt"
done

# Slides one process draws the same each time, and whether the other ways drew them so too.
sort -n "$work/one1.txt" >"$work/ref.txt"
unsteady=$(sort -n "$work/one$rounds.txt" | diff - "$work/ref.txt" | grep -c '^<' || true)
steady() { join -j1 <(sort -n "$work/one$rounds.txt" | sort -k1,1) <(sort -k1,1 "$work/ref.txt") \
  | awk '$2 == $3 { print $1 " " $2 }' | sort -k1,1; }
for way in two fork; do
  for round in $(seq "$rounds"); do
    differ=$(join -j1 <(steady) <(sort -k1,1 "$work/$way$round.txt") | awk '$2 != $3' | wc -l)
    echo "$way, round $round: $differ of the steady slides differ ($unsteady slides unsteady)"
  done
done
