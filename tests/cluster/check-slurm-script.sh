#!/usr/bin/env bash
# The Slurm script of docs/batches.md as sbatch would take it, short of a cluster: shellcheck
# finds nothing in it; its #SBATCH lines come before any command (sbatch reads no further);
# and, run with nothing but what Slurm sets in an array task (set -u: no other variable read
# unset), it starts dapplewick-cli on its share with one helper for each CPU it asked for.
# Skipped (77) without shellcheck.
#   check-slurm-script.sh SLURM-SCRIPT
set -euo pipefail
script=$(realpath "$1")
command -v shellcheck >/dev/null || { echo "SKIP: shellcheck is not installed"; exit 77; }
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

shellcheck -s sh "$script" || fail "shellcheck finds fault with $script"

# sbatch stops reading #SBATCH lines at the first line that is neither a comment nor empty.
first_command=$(grep -n -v -E '^(#|[[:space:]]*$)' "$script" | head -1 | cut -d: -f1)
last_option=$(grep -n '^#SBATCH' "$script" | tail -1 | cut -d: -f1)
[ "$last_option" -lt "$first_command" ] || fail "an #SBATCH line follows a command"
cpus=$(sed -n 's/^#SBATCH --cpus-per-task=\([0-9]*\)$/\1/p' "$script")
[ -n "$cpus" ] || fail "the script asks for no CPUs (--cpus-per-task)"

# A stand-in for dapplewick-cli that prints its arguments, one a line.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#!/bin/sh\nprintf "%%s\\n" "$@"\n' >"$work/dapplewick-cli"
chmod +x "$work/dapplewick-cli"
mkdir -p "$work/decks"
args=$(env -i PATH="$PATH" TMPDIR="$work" DECKS="$work/decks" DAPPLEWICK_CLI="$work/dapplewick-cli" \
  SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_COUNT=16 SLURM_CPUS_PER_TASK="$cpus" \
  sh -u "$script") || fail "the script fails with only Slurm's variables set"
following() { grep -A1 -x -- "$1" <<<"$args" | sed -n 2p; }
[ "$(following --shard)" = 3/16 ] || fail "task 3 of 16 does not convert share 3/16: $args"
[ "$(following --jobs)" = "$cpus" ] || fail "--jobs is not the $cpus CPUs asked for: $args"
[ "$(following --report)" = /shared/reports/share-3.jsonl ] ||
  fail "task 3 does not write its own report: $args"
left=$(find "$work" -mindepth 1 -maxdepth 1 ! -name dapplewick-cli ! -name decks)
[ -z "$left" ] || fail "the script leaves files behind: $left"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "ok: $(basename "$script") passes shellcheck and converts share 3/16 with --jobs $cpus"
