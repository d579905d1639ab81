#!/usr/bin/env bash
# The service's OpenAPI description against the OpenAPI 3.1 schema, offline (check-openapi.mjs,
# with a validator from npm that ./dev test installs into the build folder). Skipped (77)
# where node or the validator is missing.
#   check-openapi.sh OPENAPI-JSON NODE-TOOLS-FOLDER
set -euo pipefail
document=$(realpath "$1")
modules=$2/node_modules
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
if [ ! -d "$modules/@seriousme/openapi-schema-validator" ]; then
  echo "SKIP: the OpenAPI validator is not in $2 (./dev test installs it with npm)"
  exit 77
fi
exec node "$(dirname "$(realpath "$0")")/check-openapi.mjs" "$document" "$(realpath "$modules")"
