#!/usr/bin/env bash
# The Kubernetes manifest of docs/batches.md against the Kubernetes schema, offline
# (validate-manifest.mjs, with kubernetes-models from npm, which ./dev test installs into the
# build folder). Skipped (77) where node or the validator is missing.
#   check-kubernetes-manifest.sh MANIFEST NODE-TOOLS-FOLDER
set -euo pipefail
manifest=$(realpath "$1")
modules=$2/node_modules
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
if [ ! -d "$modules/kubernetes-models" ] || [ ! -d "$modules/yaml" ]; then
  echo "SKIP: the Kubernetes schema validator is not in $2 (./dev test installs it with npm)"
  exit 77
fi
exec node "$(dirname "$(realpath "$0")")/validate-manifest.mjs" "$manifest" "$(realpath "$modules")"
