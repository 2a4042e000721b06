#!/usr/bin/env bash
# Runs ctest beside programs that write large files to the disk the tests
# write to, as a machine copying a film or a disk image does: each writer
# writes a new file of the given size over and over (never synced, so about
# that much waits to be written at any time) and removes the one before it.
# The files go to a folder of their own in the temporary folder (TMPDIR, or
# /tmp), where the tests make their homes; the folder goes when the script
# ends. Run it in a build folder; the arguments after the options go to ctest,
# and its exit status is this script's.
#
#   scripts/busy-disk-test.sh [--writers N] [--size-mb MB] [--] [ctest arguments]
#
# Defaults: one writer of 2048 MB files (BUSY_DISK_WRITERS, BUSY_DISK_MB in
# the environment, or the options, change them).
set -u

writers=${BUSY_DISK_WRITERS:-1}
size_mb=${BUSY_DISK_MB:-2048}
while [ $# -gt 0 ]; do
    case $1 in
    --writers) writers=${2:?--writers needs a value}; shift 2 ;;
    --writers=*) writers=${1#*=}; shift ;;
    --size-mb) size_mb=${2:?--size-mb needs a value}; shift 2 ;;
    --size-mb=*) size_mb=${1#*=}; shift ;;
    --) shift; break ;;
    *) break ;;
    esac
done
for value in "$writers" "$size_mb"; do
    case $value in
    '' | *[!0-9]*) echo "busy-disk-test: counts must be whole numbers, not '$value'" >&2; exit 2 ;;
    esac
done

folder=$(mktemp -d "${TMPDIR:-/tmp}/busy-disk-test.XXXXXX") || exit 2
# Room for two files a writer, and a gigabyte to spare for the tests.
need_kb=$(( (2 * writers * size_mb + 1024) * 1024 ))
free_kb=$(df -Pk "$folder" | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt "$need_kb" ]; then
    echo "busy-disk-test: $folder has $((free_kb / 1024)) MB free, the writers need $((need_kb / 1024)) MB" >&2
    rmdir "$folder"
    exit 2
fi

# Each writer a group of its own (setsid: the background child is no group
# leader, so its pid becomes the group id), ended whole with its dd.
pids=()
for ((i = 1; i <= writers; i++)); do
    setsid bash -c '
        round=0
        while :; do
            round=$((round + 1))
            dd if=/dev/zero of="$1/writer$2.$round" bs=1M count="$3" status=none || sleep 1
            rm -f "$1/writer$2.$((round - 1))"
        done' busy-disk-writer "$folder" "$i" "$size_mb" &
    pids+=($!)
done
echo "busy-disk-test: $writers writer(s) of $size_mb MB files in $folder"

# Whatever ends this script, the writers end and their files go.
end_writers() {
    for pid in "${pids[@]}"; do
        kill -TERM -- -"$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    pids=()
    rm -rf "$folder"
}
trap end_writers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

ctest "$@"
