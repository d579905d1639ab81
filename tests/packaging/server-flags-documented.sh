#!/usr/bin/env bash
# Every flag of "dapplewick-server --help" has an entry in the manual page's OPTIONS, and the
# manual page knows no flag the program does not have.
#   server-flags-documented.sh DAPPLEWICK-SERVER MANUAL-PAGE
set -euo pipefail
server=$(realpath "$1") manual=$2
help=$("$server" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
documented=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual" | sed -n '/^\.TP/{n;p}' |
  sed -E 's/\\f[BIRP]//g; s/\\-/-/g' | grep -oE -- '--[a-z][a-z-]+' | sort -u)
status=0
for flag in $help; do
  grep -qx -- "$flag" <<<"$documented" || { echo "FAIL: $flag is not in $manual"; status=1; }
done
for flag in $documented; do
  grep -qx -- "$flag" <<<"$help" || { echo "FAIL: $manual names $flag, which --help does not"; status=1; }
done
[ "$status" -ne 0 ] || echo "ok: every flag of dapplewick-server --help is in its manual page"
exit "$status"
