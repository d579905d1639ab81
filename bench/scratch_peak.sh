#!/bin/bash
# What a helper writes to its scratch space while it converts a deck: the peak of its profile
# folder (on disk, or the private file system in memory it has in its own view of the files)
# and of the machine's shared memory (Shmem in /proc/meminfo, against what it was before),
# sampled every 20 ms, with the run's exit status and its report on standard error.
#
#   bench/scratch_peak.sh BUILD_FOLDER DECK [MEMORY_MB]   (make DECK with make_video_deck.py)
set -u
build=$1
deck=$2
memory=${3:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/out"
shmem() { awk '/^Shmem:/ {print $2 * 1024}' /proc/meminfo; }
base=$(shmem)
TMPDIR="$work/tmp" DW_OFFICE_BACKEND=libreoffice DW_OFFICE_MEMORY_MB=$memory \
  "$build/bin/dapplewick-cli" --quiet -j 1 -o "$work/out" -- "$deck" 2>"$work/err" &
cli=$!
peakDisk=0 peakScratch=0 peakShmem=0
while kill -0 "$cli" 2>/dev/null; do
  disk=$(du -sb "$work/tmp" 2>/dev/null | cut -f1)
  [ "${disk:-0}" -gt "$peakDisk" ] && peakDisk=$disk
  for pid in $(pgrep -f "dapplewick-office --profile $work/tmp" || true); do
    profile=$(tr '\0' '\n' </proc/"$pid"/cmdline 2>/dev/null | sed -n '/^--profile$/{n;p}')
    scratch=$(du -sb "/proc/$pid/root$profile" 2>/dev/null | cut -f1 || true)
    [ "${scratch:-0}" -gt "$peakScratch" ] && peakScratch=$scratch
  done
  now=$(( $(shmem) - base ))
  [ "$now" -gt "$peakShmem" ] && peakShmem=$now
  sleep 0.02
done
status=0
wait "$cli" || status=$?
mb() { echo $(( $1 / 1048576 )); }
echo "exit status $status; peak: temporary folder on disk $(mb $peakDisk) MB, helper's scratch" \
  "space $(mb $peakScratch) MB, shared memory +$(mb $peakShmem) MB"
sed 's/^/  stderr: /' "$work/err"
