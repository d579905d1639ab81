#!/usr/bin/env bash
# The Slurm script and the Kubernetes command line of docs/batches.md, run here once per index
# with the index variables set: together their pictures equal a one-machine run's over every
# presentation type, and their reports name every presentation once.
#   scheduler-recipes.sh DAPPLEWICK-CLI SOURCE-FOLDER
set -euo pipefail
cli=$(realpath "$1")
source_folder=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DW_OFFICE_BACKEND=synthetic TMPDIR=$work

# The guide shows the recipes as they are.
for recipe in slurm-convert.sh kubernetes-job.yaml; do
  while IFS= read -r line; do
    grep -Fxq -- "$line" "$source_folder/docs/batches.md" ||
      { echo "FAIL: docs/batches.md does not show $recipe as it is: $line"; exit 1; }
  done <"$source_folder/docs/batches/$recipe"
done

decks=$work/decks
"$here/make-tree.sh" "$decks"
mkdir -p "$work/one"
"$cli" --quiet --keep-tree "$decks" -p '*' -o "$work/one" "$decks"

check() {
  local name=$1 pictures=$2 reports=$3
  diff -r "$work/one" "$pictures"
  local count
  count=$(cat "$reports"/*.jsonl | sed -n 's/.*"path":"\([^"]*\)".*/\1/p' | sort | uniq | wc -l)
  local total
  total=$(cat "$reports"/*.jsonl | wc -l)
  if [ "$count" -ne 12 ] || [ "$total" -ne 12 ]; then
    echo "FAIL: $name reported $total lines for $count presentations, not 12 once each"
    exit 1
  fi
  echo "ok: $name"
}

# Slurm: an array of 3 tasks.
mkdir -p "$work/slurm/pictures" "$work/slurm/reports"
for task in 1 2 3; do
  SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=3 SLURM_CPUS_PER_TASK=1 \
    DECKS=$decks PICTURES=$work/slurm/pictures REPORTS=$work/slurm/reports \
    DAPPLEWICK_CLI=$cli sh "$source_folder/docs/batches/slurm-convert.sh"
done
check "the Slurm job array" "$work/slurm/pictures" "$work/slurm/reports"

# Kubernetes: the container's command from the manifest, for every completion index, with the
# shared volume here and the program by its path.
manifest=$source_folder/docs/batches/kubernetes-job.yaml
shares=$(sed -n 's/^ *completions: *\([0-9]*\).*/\1/p' "$manifest")
command=$(sed -n '/- >-/,/volumeMounts:/p' "$manifest" | sed '1d;$d' | sed 's/^ *//' | tr '\n' ' ')
command=${command//\/data\/decks/$decks}
command=${command//\/data\/pictures/$work/k8s/pictures}
command=${command//\/data\/reports/$work/k8s/reports}
command=${command//dapplewick-cli/$cli}
mkdir -p "$work/k8s/pictures" "$work/k8s/reports"
for ((index = 0; index < shares; index++)); do
  JOB_COMPLETION_INDEX=$index SHARES=$shares CPUS=1 sh -c "$command"
done
check "the Kubernetes Indexed Job ($shares pods)" "$work/k8s/pictures" "$work/k8s/reports"
