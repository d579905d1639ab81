#!/usr/bin/env bash
# Checks an installed Dapplewick: every file is where the desktop, man(1) and bash look for it;
# dapplewick-cli, started through its link in bin/, finds its LibreOffice helper and turns a
# presentation into pictures; so does dapplewick-server, started through its link in sbin/,
# for a deck POSTed with curl; and the window finds the sample decks in share/dapplewick.
#   check-installed.sh PREFIX                  what is installed under PREFIX (/usr: the package)
#   check-installed.sh --install-from BUILD    installs BUILD into a scratch prefix first
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ "$1" = --install-from ]; then
  prefix=$scratch/usr
  "${CMAKE:-cmake}" --install "$2" --prefix "$prefix" >/dev/null
else
  prefix=$1
fi
fixture=$(cd "$(dirname "$0")/../fixtures" && pwd)/deck-4x3.pptx
folder=$prefix/libexec/dapplewick
files=$prefix/share/dapplewick
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for file in libexec/dapplewick/{dapplewick,dapplewick-cli,dapplewick-server,dapplewick-office} \
  share/dapplewick/{HAND-M.CUR,drag.ico,x/o.cjs} \
  share/applications/org.dapplewick.Dapplewick.desktop \
  share/metainfo/org.dapplewick.Dapplewick.metainfo.xml \
  share/icons/hicolor/{48x48,256x256}/apps/dapplewick.png \
  share/man/man1/{dapplewick,dapplewick-cli}.1.gz share/man/man8/dapplewick-server.8.gz \
  lib/systemd/system/dapplewick-server.service \
  share/bash-completion/completions/dapplewick-cli \
  share/doc/dapplewick/{copyright,changelog.gz,user-guide.md.gz,batches.md.gz} \
  share/doc/dapplewick/examples/{slurm-convert.sh,kubernetes-job.yaml} \
  share/doc/dapplewick/examples/{kubernetes-service.yaml,Containerfile}; do
  [ -f "$prefix/$file" ] || fail "$prefix/$file is missing"
done
compgen -G "$files/Samples/*.pptx" >/dev/null || fail "$files/Samples holds no sample deck"
# Nothing but programs in the program folder.
for file in "$folder"/*; do
  case $(basename "$file") in
    dapplewick | dapplewick-cli | dapplewick-server | dapplewick-office | \
      dapplewick-office-fast.so) ;;
    *) fail "$file is no program of Dapplewick's" ;;
  esac
done
[ ! -e "$folder/dapplewick-office-synthetic" ] || fail "the tests' helper is installed"
for program in bin/dapplewick bin/dapplewick-cli sbin/dapplewick-server; do
  [ "$(readlink -f "$prefix/$program")" = "$(readlink -f "$folder/${program#*/}")" ] ||
    fail "$prefix/$program does not lead to $folder/${program#*/}"
done
entry=$prefix/share/applications/org.dapplewick.Dapplewick.desktop
if [ -f "$entry" ]; then
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$prefix/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, not installed"
  [ -f "$prefix/share/icons/hicolor/256x256/apps/$icon.png" ] ||
    fail "the desktop entry's icon $icon is not in the hicolor theme"
fi

# The installed programs run with nothing pointing them at another helper, in a home of their own.
as_user=(env -u DW_OFFICE_HELPER -u DW_OFFICE_HELPER_DIR -u DW_OFFICE_BACKEND
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
  XDG_CACHE_HOME="$scratch/home/.cache")
mkdir "$scratch/out" "$scratch/home"

if ! "${as_user[@]}" "$prefix/bin/dapplewick-cli" --quiet -o "$scratch/out" "$fixture"; then
  fail "$prefix/bin/dapplewick-cli could not convert $fixture"
fi
picture=$scratch/out/deck-4x3_Slide1.jpg
if [ "$(head -c 3 "$picture" 2>/dev/null | od -An -tx1 | tr -d ' ')" != ffd8ff ]; then
  fail "no JPG picture $picture after the conversion"
fi

# The service, on a free port of the loopback, with a temporary folder of its own that it
# leaves empty.
mkdir "$scratch/server-tmp"
"${as_user[@]}" TMPDIR="$scratch/server-tmp" "$prefix/sbin/dapplewick-server" \
  --listen 127.0.0.1:0 --helpers 1 2>"$scratch/server.log" &
server=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$scratch/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ] || ! command -v curl >/dev/null; then
  fail "$prefix/sbin/dapplewick-server did not start (or curl is missing)"
else
  status=$(curl -sS -o "$scratch/served.zip" -w '%{http_code} %{content_type}' \
    -F "file=@$fixture" "http://127.0.0.1:$port/v1/convert" || true)
  [ "$status" = "200 application/zip" ] &&
    unzip -p "$scratch/served.zip" "$(basename "$picture")" | cmp -s - "$picture" ||
    fail "$prefix/sbin/dapplewick-server did not answer the command line's pictures ($status)"
fi
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
[ -z "$(ls -A "$scratch/server-tmp")" ] || fail "dapplewick-server left files in its TMPDIR"

# The window, started through its link, finds its files: on its first start it records the
# sample decks in share/dapplewick in its settings (an empty list when it finds none).
settings=$scratch/home/.config/Morvane/Dapplewick.ini
"${as_user[@]}" QT_QPA_PLATFORM=offscreen "$prefix/bin/dapplewick" >/dev/null 2>&1 &
window=$!
for _ in $(seq 150); do
  grep -q '^Snapshot=.' "$settings" 2>/dev/null && break
  sleep 0.2
done
kill "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
grep -q '^Snapshot=.' "$settings" 2>/dev/null ||
  fail "$prefix/bin/dapplewick found no sample decks in $files"

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "Dapplewick is installed completely under $prefix, converts $(basename "$fixture")" \
  "from the command line and as a service, and finds its samples"
