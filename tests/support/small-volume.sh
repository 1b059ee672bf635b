#!/bin/bash
# small-volume.sh mount|unmount DIR: a 64 KiB tmpfs at DIR for the tests that
# fill a disk. Where the machine allows no mount, says so and succeeds: those
# tests then skip.
set -u
action=$1
dir=$2
mkdir -p "$dir"
if mountpoint -q "$dir"; then
  # Left from a run that was stopped, or about to be removed.
  umount -l "$dir" || exit 1
fi
if [ "$action" = mount ]; then
  if ! mount -t tmpfs -o size=64k,mode=0777 orvek-small-volume "$dir" 2>&1; then
    echo "no small volume: this machine allows no tmpfs mount here; the full-disk tests skip"
  fi
fi
exit 0
