#!/usr/bin/env bash
# veltrax sync against scale-sim (its own process on 127.0.0.1), beside a
# full send of the same file in the same run: a 10,000-item table to 16 and
# to 255 scales, then 1 % of the items changed and 0.5 % removed (a run of
# consecutive numbers, as when a range of items is discontinued). Prints
# rows for bench/ratio_table.py:  <row> <value> <reference> <unit>
#   bash bench/sync_bench.sh BUILD_DIR
#   SYNC_BENCH_SCALES=255 bash bench/sync_bench.sh BUILD_DIR   one size only
set -euo pipefail
build=$1
work=$(mktemp -d)
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

items=10000
changed=100  # 1 %
removed=50   # 0.5 %, items 5001..5050
frame_ms=30
gap_ms=5

# Item lines of the standard layout, every date given (an empty date-time
# is sent as the time of the conversion, so its record would differ at
# every sync).
python3 - "$work" "$items" "$changed" "$removed" <<'PY'
import sys
work, items, changed, removed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
date = "2036-06-01 00:00:00"
def line(n, price):
    return (f"{n},C{n},0,0,Item {n},{price},0.00,0,0,0,0,0,0,0,0,0,0,{date},0,0,0,{date},0,0,0,"
            f"{date},0,0,0,{date},0,0,{date},{date},0.00,0,0,0,0,0,Second {n}\r\n")
step = items // changed
with open(f"{work}/before.txt", "w") as f:
    f.writelines(line(n, "1.50") for n in range(1, items + 1))
gone = range(items // 2 + 1, items // 2 + 1 + removed)
with open(f"{work}/after.txt", "w") as f:
    f.writelines(line(n, "2.75" if n % step == 0 else "1.50")
                 for n in range(1, items + 1) if n not in gone)
PY

now() { date +%s.%N; }

for scales in ${SYNC_BENCH_SCALES:-16 255}; do
  app="$work/app$scales"
  mkdir -p "$app"
  "$build/scale-sim" --scales "$scales" --base-port 0 >"$work/sim.out" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ "$(grep -c listening "$work/sim.out" || true)" -ge "$scales" ] && break
    sleep 0.1
  done
  awk '/listening/ { split($NF, a, ":"); printf "[%s]\r\nIP=127.0.0.1\r\nPORT=%s\r\n", $2, a[2] }' \
    "$work/sim.out" >"$app/ScaleAddress.ini"
  list=$(seq -s, 1 "$scales")

  # The state the sync starts from: a full sync of the old file.
  "$build/veltrax" sync -C "$app" "$work/before.txt" -t 1207 -s "$list" --full --hidden -q >/dev/null

  start=$(now)
  "$build/veltrax" sync -C "$app" "$work/after.txt" -t 1207 -s "$list" --hidden --json \
    >"$work/sync.json" 2>/dev/null
  sync_s=$(echo "$(now) - $start" | bc -l)

  start=$(now)
  "$build/veltrax" send -C "$app" -s "$list" -t 1207 "$work/after.txt" --hidden -q >/dev/null
  full_s=$(echo "$(now) - $start" | bc -l)

  python3 - "$work/sync.json" "$scales" "$sync_s" "$full_s" "$changed" "$removed" \
    "$frame_ms" "$gap_ms" <<'PY'
import json, math, sys
path, scales, sync_s, full_s, changed, removed, frame_ms, gap_ms = sys.argv[1:]
scales, changed, removed = int(scales), int(changed), int(removed)
sync_s, full_s, frame_ms, gap_ms = float(sync_s), float(full_s), int(frame_ms), int(gap_ms)
report = json.load(open(path))
if report["exit_code"] != 0:
    print(f"sync to {scales} scales ended with {report['exit_code']}", file=sys.stderr)
frames = report["scales"][0]["frames"]
# The protocol's floor: 30 ms behind each frame of a send (a delete order
# waits only for its reply), and the 5 ms start gap between the scales of
# each call.
send_frames = math.ceil(changed / 7)
needed = send_frames + removed
calls = len(report["calls"])
floor = (send_frames * frame_ms + calls * gap_ms * (scales - 1)) / 1000
print(f"sync, 1 % changed, 0.5 % removed, {scales} scales / full send\t{sync_s:.6g}\t{full_s:.6g}\ts")
print(f"  sync frames per scale / frames needed, {scales} scales\t{frames}\t{needed}\tframes")
print(f"  sync time / protocol floor, {scales} scales\t{sync_s:.6g}\t{floor:.6g}\ts")
PY
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
done
