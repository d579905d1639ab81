#!/usr/bin/env bash
# The GNU Parallel recipe of docs/batches.md over two ssh logins on this machine: an ssh server
# of the test's own, dropbear (from dropbear-bin, which installs no service), on a free port of
# 127.0.0.1 with a throw-away host key, user key and home, stopped at the end. The server reads
# the test's authorized_keys through a home folder that FAKE-HOME (a preload library) gives
# every user, so no real ~/.ssh is read or written. The pictures equal a one-machine run's.
# Skipped (77) where GNU Parallel, dropbear or the ssh client is missing, or the server cannot
# start.
#   parallel-over-ssh.sh DAPPLEWICK-CLI FAKE-HOME
set -euo pipefail
cli=$(realpath "$1")
fake_home=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
command -v parallel >/dev/null || { echo "SKIP: GNU Parallel is not installed (parallel)"; exit 77; }
command -v ssh >/dev/null || { echo "SKIP: no ssh client (openssh-client)"; exit 77; }
dropbear=$(command -v dropbear || echo /usr/sbin/dropbear)
if [ ! -x "$dropbear" ] || ! command -v dropbearkey >/dev/null; then
  echo "SKIP: no dropbear ssh server (dropbear-bin)"
  exit 77
fi

work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home DW_OFFICE_BACKEND=synthetic TMPDIR=$work
mkdir -p "$HOME/.ssh"
chmod 700 "$HOME" "$HOME/.ssh"

dropbearkey -t ed25519 -f "$work/host_key" >/dev/null 2>&1
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$HOME/.ssh/authorized_keys"
chmod 600 "$HOME/.ssh/authorized_keys"

# A port that is free, tried until the server holds one.
port=
for _ in 1 2 3 4 5; do
  candidate=$((20000 + RANDOM % 40000))
  DW_TEST_HOME=$HOME LD_PRELOAD=$fake_home "$dropbear" -F -E -s -j -k \
    -p "127.0.0.1:$candidate" -r "$work/host_key" -P "$work/dropbear.pid" \
    2>>"$work/server.log" &
  server=$!
  cat >"$work/ssh_config" <<CONFIG
Host *
  Port $candidate
  User $(id -un)
  IdentityFile $work/user_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
CONFIG
  for _ in $(seq 50); do
    ssh -F "$work/ssh_config" 127.0.0.1 true 2>/dev/null && { port=$candidate; break; }
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$port" ] && break
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
done
[ -n "$port" ] || { echo "SKIP: the ssh server did not start: $(tail -5 "$work/server.log")"; exit 77; }

decks=$work/decks
"$here/make-tree.sh" "$decks"
mkdir -p "$work/one"
"$cli" --quiet --keep-tree "$decks" -p '*' -o "$work/one" "$decks"

# The recipe, with the shared folder here and the program by its path.
mkdir -p "$work/pictures" "$work/reports"
find "$decks" -mindepth 1 -regextype posix-extended \( -name '.*' -o -name '~*' \) -prune \
  -o -type f -iregex '.*\.(pp[st][xm]?|pot[xm]?|f?odp|otp)' -print0 |
  parallel --will-cite --pipe --recend '\0' -N 3 --ssh "ssh -F $work/ssh_config" \
    -S 1/127.0.0.1,1/localhost --env DW_OFFICE_BACKEND \
    "$cli" --files-from - -0 --keep-tree "$decks" -o "$work/pictures" \
    --skip-existing --quiet --report "$work/reports/chunk-{#}.jsonl"

diff -r "$work/one" "$work/pictures"
lines=$(cat "$work/reports"/*.jsonl | grep -c '"status":"converted"')
[ "$lines" -eq 12 ] || { echo "FAIL: $lines presentations reported converted, not 12"; exit 1; }
logins=$(grep -c 'auth succeeded' "$work/server.log" || true)
[ "$logins" -gt 0 ] || { echo "FAIL: no job went over ssh: $(tail -5 "$work/server.log")"; exit 1; }
echo "ok: 12 presentations of every type over ssh ($logins logins), the same pictures as one" \
  "machine's"
