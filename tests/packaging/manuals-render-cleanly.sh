#!/usr/bin/env bash
# Every manual page formats without a groff warning: a text line that starts with a dot or an
# apostrophe is read as a request, and the packager's checker refuses the package over it.
set -euo pipefail
status=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null) || true
  if [ -n "$warnings" ]; then
    echo "$warnings"
    status=1
  fi
done
exit $status
