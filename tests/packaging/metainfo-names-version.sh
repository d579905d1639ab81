#!/usr/bin/env bash
# The newest release in the software centre's metainfo is the version the program reports, so
# that a new version does not go out without its release entry.
#   metainfo-names-version.sh DAPPLEWICK-CLI METAINFO
set -euo pipefail
# The first line: "dapplewick-cli VERSION" (what LibreOffice and the helper have follows it;
# the status says whether they could convert here, which does not matter for this).
version=$("$1" --version || true)
version=${version%%$'\n'*}
version=${version##* }
newest=$(grep -o -m 1 '<release version="[^"]*"' "$2" | cut -d '"' -f 2)
if [ "$newest" != "$version" ]; then
  echo "FAIL: the newest release in $2 is \"$newest\", but dapplewick-cli is $version;"
  echo "add a <release> for $version (its date also dates the manual pages and the changelog)."
  exit 1
fi
echo "the metainfo's newest release is $version"
