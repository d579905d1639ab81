#!/usr/bin/env bash
# dapplewick-cli's progress line on real terminals of several widths (tmux panes): it never
# wraps (a wrapped line would leave its first rows behind, since "\r" and ESC[K reach its last
# row only), it counts slides and tells the time left, and nothing of it is left on the screen
# when the run ends. Skipped (77) without tmux.
#   progress-on-terminal.sh DAPPLEWICK-CLI
set -euo pipefail
cli=$(realpath "$1")
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
work=$(mktemp -d)
# A tmux server of its own for each width: a server whose last session ends exits, and a client
# that reaches it meanwhile fails with "server exited unexpectedly".
socket_prefix=dw-progress-$$
widths=(100 40 24)
cleanup() {
  for width in "${widths[@]}"; do
    tmux -L "$socket_prefix-$width" kill-server 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
export TMUX_TMPDIR=$work DW_OFFICE_BACKEND=synthetic
unset TMUX

# Three decks of five slides, each slide taking a while, under names longer than a terminal.
mkdir -p "$work/decks"
for name in quarterly-review-of-the-northern-region-and-its-many-offices-2026 \
  onboarding-for-the-new-people-in-the-department-of-long-names \
  a-third-presentation-whose-name-also-goes-on-for-quite-some-while; do
  printf 'synthetic-deck\nslides 5\nsize 32 18\ndelay-export 120\n' >"$work/decks/$name.pptx"
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for width in "${widths[@]}"; do
  socket=$socket_prefix-$width
  out=$work/out-$width
  tmux -L "$socket" new-session -d -x "$width" -y 15 -s "w$width" \
    "'$cli' -j 1 -o '$out' '$work/decks'; echo EXIT=\$?; sleep 600"
  seen=$work/seen-$width
  : >"$seen"
  # Watched until the run ends, for a minute at most: a busy machine starts helpers slowly.
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    screen=$(tmux -L "$socket" capture-pane -p -J -t "w$width")
    # The last line on the screen, joined if it wrapped, is the progress line while one shows.
    last=$(grep -v '^$' <<<"$screen" | tail -1 || true)
    if grep -q ' slides' <<<"$last" && ! grep -q '^dapplewick-cli: ' <<<"$last"; then
      echo "$last" >>"$seen"
      [ "${#last}" -lt "$width" ] || fail "$width columns: the progress line wraps: $last"
    fi
    grep -q '^EXIT=' <<<"$screen" && break
    sleep 0.1
  done
  screen=$(tmux -L "$socket" capture-pane -p -J -t "w$width")
  grep -q '^EXIT=0$' <<<"$screen" || fail "$width columns: the run did not end well: $screen"
  grep -qE '^[0-9]+/[0-9]+\+? slides' "$seen" ||
    fail "$width columns: no progress line counted slides: $(sort -u "$seen")"
  if [ "$width" -ge 40 ]; then
    grep -q ' left' "$seen" || fail "$width columns: the time left was never told: $(sort -u "$seen")"
  fi
  if grep -vE '^(dapplewick-cli: |EXIT=|$)' <<<"$screen" | grep -q .; then
    fail "$width columns: the progress line left this behind: $screen"
  fi
  [ "$(find "$out" -name '*.jpg' | wc -l)" -eq 15 ] || fail "$width columns: not 15 pictures"
  tmux -L "$socket" kill-server
done

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "ok: the progress line fits terminals of 100, 40 and 24 columns and leaves nothing behind"
