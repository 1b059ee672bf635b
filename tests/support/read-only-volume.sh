#!/bin/bash
# read-only-volume.sh mount|unmount DIR: a small tmpfs at DIR for the tests of
# saves the host refuses, holding a profile in a folder mounted read-only
# (read-only/Profile 1.profile) and a profile that is itself a read-only mount
# (mounted/Profile 1.profile), and the file "ready" once both are in place.
# Where the machine allows no mount, says so and succeeds: those tests then skip.
set -u
action=$1
dir=$2
unmount_all() {
  # Left from a run that was stopped, or about to be removed: the inner mounts first.
  umount -l "$dir/mounted/Profile 1.profile" 2>/dev/null
  umount -l "$dir/read-only" 2>/dev/null
  while mountpoint -q "$dir"; do umount -l "$dir" || return 1; done
  return 0
}
mkdir -p "$dir"
unmount_all || exit 1
[ "$action" = mount ] || exit 0
profile='<?xml version="1.0" encoding="utf-8"?>
<root><Lighting><byLightEffect>3</byLightEffect></Lighting></root>
'
if mount -t tmpfs -o size=64k,mode=0755 orvek-read-only-volume "$dir" 2>&1 &&
  mkdir "$dir/read-only" "$dir/mounted" &&
  printf '%s' "$profile" >"$dir/read-only/Profile 1.profile" &&
  printf '%s' "$profile" >"$dir/mounted/Profile 1.profile" &&
  printf '%s' "$profile" >"$dir/mounted.profile" &&
  mount --bind "$dir/read-only" "$dir/read-only" && mount -o remount,bind,ro "$dir/read-only" &&
  mount --bind "$dir/mounted.profile" "$dir/mounted/Profile 1.profile" &&
  mount -o remount,bind,ro "$dir/mounted/Profile 1.profile"; then
  : >"$dir/ready"
else
  echo "no read-only volume: this machine allows no mount here; the tests of read-only mounts skip"
  unmount_all
fi
exit 0
