#!/bin/sh
#SBATCH --job-name=dapplewick
#SBATCH --cpus-per-task=4
#SBATCH --mem=8G
#SBATCH --time=04:00:00
#SBATCH --requeue
# One share of the archive per array task: task K of N converts the K-th share.
# Submit with: sbatch --array=1-16 slurm-convert.sh
: "${DECKS:=/shared/decks}" "${PICTURES:=/shared/pictures}" "${REPORTS:=/shared/reports}"
exec "${DAPPLEWICK_CLI:-dapplewick-cli}" --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
    --jobs "${SLURM_CPUS_PER_TASK:-1}" --keep-tree "$DECKS" -o "$PICTURES" --skip-existing \
    --quiet --report "$REPORTS/share-$SLURM_ARRAY_TASK_ID.jsonl" "$DECKS"
