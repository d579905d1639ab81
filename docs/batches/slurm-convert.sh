#!/bin/sh
#SBATCH --job-name=dapplewick
#SBATCH --cpus-per-task=4
#SBATCH --mem=8G
#SBATCH --time=04:00:00
#SBATCH --requeue
# One share of the archive per array task: task K of N converts the K-th share, with one
# LibreOffice helper for each CPU the task was given. Every presentation type dapplewick-cli
# reads is listed; hidden files and folders and "~" files (lock files) are left out.
# Submit with: sbatch --array=1-16 slurm-convert.sh
: "${DECKS:=/shared/decks}" "${PICTURES:=/shared/pictures}" "${REPORTS:=/shared/reports}"
list=$(mktemp) || exit 1
trap 'rm -f "$list"' EXIT
find "$DECKS" -mindepth 1 -regextype posix-extended \( -name '.*' -o -name '~*' \) -prune \
  -o -type f -iregex '.*\.(pp[st][xm]?|pot[xm]?|f?odp|otp)' -print0 >"$list" || exit 1
"${DAPPLEWICK_CLI:-dapplewick-cli}" --files-from "$list" -0 \
  --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" --jobs "${SLURM_CPUS_PER_TASK:-1}" \
  --keep-tree "$DECKS" -o "$PICTURES" --skip-existing --quiet \
  --report "$REPORTS/share-$SLURM_ARRAY_TASK_ID.jsonl"
