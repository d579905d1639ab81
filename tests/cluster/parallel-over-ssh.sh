#!/usr/bin/env bash
# The GNU Parallel recipe of docs/batches.md over two ssh logins on this machine: an sshd of the
# test's own on a free local port, with a throw-away host key, user key and configuration in a
# temporary folder, stopped at the end. The pictures equal a one-machine run's. Skipped (77)
# where GNU Parallel or sshd is missing or sshd cannot start.
#   parallel-over-ssh.sh DAPPLEWICK-CLI
set -euo pipefail
cli=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
command -v parallel >/dev/null || { echo "SKIP: GNU Parallel is not installed"; exit 77; }
sshd=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd" ] || { echo "SKIP: sshd is not installed"; exit 77; }

work=$(mktemp -d)
sshd_pid=
cleanup() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home DW_OFFICE_BACKEND=synthetic
mkdir -p "$HOME"

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
chmod 600 "$work/authorized_keys"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
PidFile $work/sshd.pid
CONFIG
cat >"$work/ssh_config" <<CONFIG
Host *
  Port $port
  User $(id -un)
  IdentityFile $work/user_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
CONFIG
mkdir -p /run/sshd 2>/dev/null || true
"$sshd" -D -f "$work/sshd_config" -E "$work/sshd.log" &
sshd_pid=$!
for _ in $(seq 50); do
  ssh -F "$work/ssh_config" 127.0.0.1 true 2>/dev/null && break
  kill -0 "$sshd_pid" 2>/dev/null || { echo "SKIP: sshd did not start: $(cat "$work/sshd.log")"; exit 77; }
  sleep 0.1
done
ssh -F "$work/ssh_config" 127.0.0.1 true || { echo "SKIP: no ssh login: $(cat "$work/sshd.log")"; exit 77; }

decks=$work/decks
"$here/make-tree.sh" "$decks"
"$cli" --quiet --keep-tree "$decks" -o "$(mkdir -p "$work/one" && echo "$work/one")" "$decks"

# The recipe, with the shared folder here and the program by its path.
mkdir -p "$work/pictures" "$work/reports"
find "$decks" -type f -iname '*.ppt*' -print0 |
  parallel --will-cite --pipe --recend '\0' -N 3 --ssh "ssh -F $work/ssh_config" \
    -S 1/127.0.0.1,1/localhost --env DW_OFFICE_BACKEND \
    "$cli" --files-from - -0 --keep-tree "$decks" -o "$work/pictures" \
    --skip-existing --quiet --report "$work/reports/chunk-{#}.jsonl"

diff -r "$work/one" "$work/pictures"
lines=$(cat "$work/reports"/*.jsonl | grep -c '"status":"converted"')
[ "$lines" -eq 12 ] || { echo "FAIL: $lines presentations reported converted, not 12"; exit 1; }
hosts=$(grep -c 'Accepted publickey' "$work/sshd.log" || true)
echo "ok: 12 presentations over ssh ($hosts logins), the same pictures as one machine's"
