#!/usr/bin/env bash
# Checks the Debian package as a packager and a software centre would: lintian with every tag
# shown (-EvIL +pedantic), the metainfo with appstream-util and appstreamcli, the desktop entry
# with desktop-file-validate, each on the files as the package installs them. Any error or
# warning fails; lintian's informational, pedantic and experimental tags are shown.
#   check-package.sh DAPPLEWICK.deb
set -euo pipefail
deb=$(realpath "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# lintian warns when it runs as root unless told; it only reads the package.
findings=$(lintian --allow-root -EvIL +pedantic "$deb" 2>&1 | grep -v '^N: ' || true)
[ -z "$findings" ] || echo "$findings"
if grep -qE '^[EW]: ' <<<"$findings"; then
  fail "lintian reports errors or warnings on $(basename "$deb")"
fi

for metainfo in "$tree"/usr/share/metainfo/*.metainfo.xml; do
  appstream-util validate --nonet "$metainfo" || fail "appstream-util: $metainfo"
done
appstreamcli validate-tree --no-net "$tree" || fail "appstreamcli: the package's metainfo"
for entry in "$tree"/usr/share/applications/*.desktop; do
  # desktop-file-validate prints its errors and warnings but exits 0 for warnings.
  out=$(desktop-file-validate "$entry" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate: $out"
done

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "$(basename "$deb"): no errors or warnings from lintian, appstream-util, appstreamcli" \
  "and desktop-file-validate"
