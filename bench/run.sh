#!/usr/bin/env bash
# Builds the release configuration of the benchmarks, runs them and prints
# one table: each figure beside its reference, measured in the same run.
#   bash bench/run.sh            the table (about 11 minutes on an idle 2-core machine)
#   JOBS=4 bash bench/run.sh     build with 4 jobs
#   BENCH_FILTER=. bash bench/run.sh   also the 1M-line conversions
#   BENCH_JOBS=lapses bash bench/run.sh
#                                only that group of whole jobs (send, cpu,
#                                receive, delete, throughput, silent or
#                                lapses), without the pieces and the sync
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${JOBS:-2}" --target veltrax_bench veltrax_job_bench scale-sim \
  veltrax_cli \
  >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [[ -n ${BENCH_JOBS:-} ]]; then
  echo "whole jobs against scale-sim: $BENCH_JOBS..." >&2
  build/bench/bench/veltrax_job_bench "$BENCH_JOBS" >"$out/jobs.tsv"
  python3 bench/ratio_table.py - "$out/jobs.tsv"
  exit
fi
echo "pieces and conversion..." >&2
build/bench/bench/veltrax_bench --benchmark_filter="${BENCH_FILTER:--/1000000}" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/pieces.json" --benchmark_out_format=json >/dev/null
echo "whole jobs against scale-sim..." >&2
build/bench/bench/veltrax_job_bench >"$out/jobs.tsv"
echo "veltrax sync against scale-sim..." >&2
bash bench/sync_bench.sh build/bench >>"$out/jobs.tsv"
python3 bench/ratio_table.py "$out/pieces.json" "$out/jobs.tsv"
