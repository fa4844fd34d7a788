#!/bin/sh
# retry_once.sh SECONDS COMMAND [ARG...]
# Runs COMMAND for at most SECONDS (the whole process group is ended then)
# and, when it failed or ran out of time, once more. For a test that drives
# an outside program which, on a loaded machine, now and then never answers
# (a nested Wayland compositor): a second fresh start tells such a stall from
# a fault of ours, which fails both times. Status 77 (skipped) and 0 end it.
set -u
limit=$1
shift
timeout "$limit" "$@"
status=$?
case "$status" in
  0 | 77) exit "$status" ;;
esac
echo "first try ended with status $status; trying once more"
timeout "$limit" "$@"
