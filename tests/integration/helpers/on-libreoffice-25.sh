#!/usr/bin/env bash
# Runs LibreOffice tests against LibreOffice 25.2 (Debian 13's), unpacked beside the system's
# into FOLDER by scripts/unpack-libreoffice-25 (once; later runs use the copy there).
#   on-libreoffice-25.sh FOLDER TEST_PROGRAM [ARGUMENTS...]
# Without Debian's archive (no network) the tests are skipped (77), except in CI.
set -euo pipefail
here=$(cd "$(dirname "$0")/../../.." && pwd)
folder=$1; shift
if ! program=$("$here/scripts/unpack-libreoffice-25" "$folder"); then
  if [ "${CI:-}" = true ]; then
    echo "on-libreoffice-25: LibreOffice 25.2 could not be unpacked" >&2
    exit 1
  fi
  echo "on-libreoffice-25: LibreOffice 25.2 could not be unpacked; skipped" >&2
  exit 77
fi
export DW_LIBREOFFICE_PROGRAM=$program
exec "$@"
