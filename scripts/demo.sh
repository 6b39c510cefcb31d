#!/usr/bin/env bash
# The main command. Builds what is missing, starts three simulated scales on
# 127.0.0.1, and runs a shop's round with the veltrax command-line host:
# send the sample item table to the three scales, receive it back from one,
# delete a range of items, set the clocks. Ends with exit 0 when every step
# succeeded on every scale.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/lib/common.sh

veltrax_section "Build tools"
veltrax_install_missing "${VELTRAX_NATIVE_PACKAGES[@]}"

veltrax_section "Build veltrax and scale-sim"
cmake --preset native >/dev/null
cmake --build --preset native -j "$(veltrax_jobs)" --target veltrax_cli scale-sim >/dev/null
veltrax=build/native/veltrax
echo "Built $veltrax and build/native/scale-sim."

# A fresh application folder, so the demo reads no settings of an earlier run.
home=$root/build/native/demo-home
rm -rf "$home"
mkdir -p "$home"

veltrax_section "Start three simulated scales"
trap veltrax_stop_sim EXIT
veltrax_start_sim build/native/scale-sim "$home/scale-sim.out" 3 || exit 1
cat "$home/scale-sim.out"

# ScaleAddress.ini: the three scales' addresses (8-bit text).
veltrax_write_scale_addresses "$home/ScaleAddress.ini"
# config.ini: English ([System] Language=1); its Language key is read as UTF-16LE.
{
  printf '\xff\xfe'
  printf '[System]\r\nLanguage=1\r\n' | iconv -f UTF-8 -t UTF-16LE
} >"$home/config.ini"
cp examples/Language.ini "$home/Language.ini"
echo "Application folder: $home (ScaleAddress.ini, config.ini, Language.ini)"

failed=0
# step TITLE ARGS...: runs veltrax with the demo's folder and notes its exit code.
step() {
  local title=$1
  shift
  veltrax_section "$title"
  echo "\$ veltrax $*"
  local code=0
  "$veltrax" "$@" --app-dir "$home" </dev/null || code=$?
  if ((code != 0)); then
    echo "!! exit code $code" >&2
    failed=1
  fi
}

items=examples/data/table_1207.utf16.txt
received=$home/received_1207.txt

step "Send the item table to scales 1, 2 and 3" \
  send --scales 1,2,3 --table 1207 "$items"
step "Receive the item table from scale 2" \
  recv --scale 2 --table 1207 "$received"
if [[ -f $received ]]; then
  echo "-- first lines of $received (UTF-16LE, shown as UTF-8):"
  iconv -f UTF-16LE -t UTF-8 "$received" | sed '1s/^\xEF\xBB\xBF//' | head -n 3
fi
step "Delete items 1002 to 1003 on scales 1, 2 and 3" \
  delete --scales 1,2,3 --table 1207 --from 1002 --to 1003
step "Set the clocks of scales 1, 2 and 3" \
  clock --scales 1,2,3

veltrax_section "Stop the simulated scales"
veltrax_stop_sim
trap - EXIT
echo "scale-sim stopped."

if ((failed)); then
  echo "The demo failed: a step above did not end with exit code 0." >&2
  exit 1
fi
echo
echo "The demo passed: every step succeeded on every scale."
