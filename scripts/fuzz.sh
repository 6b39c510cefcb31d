#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for a bounded time, as many at
# once as there are cores. Each target starts from its seeds in
# fuzz/corpus/<target>/ (copied, so the checked-in corpus stays as it is) and
# grows a working corpus in the build folder. A crash, a failed check, a leak
# or a hang fails the step; the input that caused it stays in
# <build>/findings/ and the target's log in <build>/logs/.
#
# Usage: scripts/fuzz.sh [build folder] [seconds per target] [targets at once]
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${2:-20}
parallel=${3:-$(nproc 2>/dev/null || echo 2)}

list=$build/fuzz_targets.txt
if [[ ! -s $list ]]; then
  echo "No fuzz targets listed in $list (build the fuzz preset first)" >&2
  exit 1
fi
mapfile -t targets < <(grep -v '^$' "$list")
# Findings of an earlier run are cleared; the working corpora are kept.
rm -rf "$build/findings"
mkdir -p "$build/findings" "$build/logs" "$build/work"

run_one() {
  local target=$1 program=$build/fuzz/$1 seeds=$root/fuzz/corpus/$1 work=$build/work/$1
  mkdir -p "$work"
  [[ -d $seeds ]] && cp -n "$seeds"/* "$work"/ 2>/dev/null
  # -timeout: one input running 10 s is a hang; -rss_limit_mb: runaway memory.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$work" >"$build/logs/$target.log" 2>&1
}

declare -A pids=()
failed=()
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n; done
  run_one "$target" &
  pids[$target]=$!
done
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$')
    echo "fuzz $target: ${runs:-?} inputs, no finding"
  else
    failed+=("$target")
    echo "fuzz $target: FINDING (log $build/logs/$target.log)"
    tail -n 40 "$build/logs/$target.log"
  fi
done
if ((${#failed[@]} > 0)); then
  echo "Fuzz findings in: ${failed[*]}; inputs in $build/findings/"
  ls -l "$build/findings/"
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran ${seconds} s each without a finding"
