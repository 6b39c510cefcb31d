#!/usr/bin/env bash
# Runs a binding's test program against one simulated scale: starts
# scale-sim on a free port of 127.0.0.1, writes ScaleAddress.ini for it into
# a fresh application folder and runs the program with that folder, the
# library and the example item file as its last three arguments.
#
# Usage: run_with_scale_sim.sh SCALE_SIM WORK LIBRARY ITEMS -- PROGRAM [ARG...]
# Exits with the program's status (77, a skip, when SCALE_SIM is "SKIP:why").
set -uo pipefail

sim=$1 work=$2 library=$3 items=$4
shift 4
[[ ${1:-} == -- ]] && shift
if [[ $sim == SKIP:* ]]; then
  echo "skipped: ${sim#SKIP:}"
  exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
rm -rf "$work"
mkdir -p "$work/app"
trap veltrax_stop_sim EXIT
veltrax_start_sim "$sim" "$work/sim.out" 1 || exit 1
veltrax_write_scale_addresses "$work/app/ScaleAddress.ini"

timeout 120 "$@" "$library" "$work/app" "$items"
