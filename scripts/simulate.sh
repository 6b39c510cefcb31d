#!/usr/bin/env bash
# Runs seeds of the simulation: the library's workers and dialog against
# simulated scales on a simulated network, in virtual time, one seed per run.
#   scripts/simulate.sh SEEDS [FIRST]   runs SEEDS seeds from FIRST (default 1)
#   scripts/simulate.sh --replay SEED   prints that run's event trace
#   scripts/simulate.sh --digests SEEDS [FIRST]
#                                       prints the runs' digest file (what each
#                                       run produced: tests/simulation/run_digest.h)
#   scripts/simulate.sh --digest-text SEED
#                                       prints what went into that run's digest
# Prints the runs per second, how the rows ended, the worst cost of a row
# against the reference walker of the protocol's rules (its time less 1 s
# per fault met over the walker's, its frames over the walker's and one per
# fault met), and each violation with its seed and the command that
# replays it. Exits non-zero on a violation.
# SIM_DIGESTS names a digest file: the runs' digests are compared with it,
# the first seeds that differ are named, and a difference fails the run.
# A batch of 100 seeds or more whose share of rows ending Done falls below
# half of the usual share (tests/simulation/done_share.txt; SIM_DONE_SHARE
# names another file) fails too: a library that fails every row breaks no
# promise of a failed row, but it is broken.
# The program is build/native/veltrax-simulate (VELTRAX_SIMULATE overrides);
# SIM_JOBS processes share the seeds (default: the processors, at most 4;
# a long run on a larger machine sets more).
# SIM_KNOWN names a file of seeds whose violations are known and open, one
# "SEED what it finds" a line: they are listed but do not fail the run, and
# a listed seed that no longer breaks anything is named so it can go.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${VELTRAX_SIMULATE:-$root/build/native/veltrax-simulate}
if [[ ! -x $program ]]; then
  echo "simulate.sh: $program is missing; build it with: cmake --build --preset native --target veltrax-simulate" >&2
  exit 2
fi

if [[ ${1:-} == --replay || ${1:-} == --digest-text ]]; then
  [[ $# == 2 ]] || { echo "usage: $0 $1 SEED" >&2; exit 2; }
  exec "$program" "$1" "$2"
fi
record=
if [[ ${1:-} == --digests ]]; then
  record=yes
  shift
fi
if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ || ( $# == 2 && ! ${2:-} =~ ^[0-9]+$ ) ]]; then
  echo "usage: $0 [--digests] SEEDS [FIRST] | --replay SEED | --digest-text SEED" >&2
  exit 2
fi
digests=${SIM_DIGESTS:-}
if [[ -n $digests && ! -r $digests ]]; then
  echo "simulate.sh: SIM_DIGESTS names $digests, which cannot be read" >&2
  exit 2
fi
digest_flag=()
[[ -n $record || -n $digests ]] && digest_flag=(--digests)
seeds=$1
first=${2:-1}
if [[ -n ${SIM_JOBS:-} ]]; then
  jobs=$SIM_JOBS
else
  jobs=$(nproc 2>/dev/null || echo 2)
  ((jobs > 4)) && jobs=4
fi
((jobs > seeds)) && jobs=$seeds
((jobs < 1)) && jobs=1

out=$(mktemp -d)
files=
trap 'rm -rf "$out" $files' EXIT
# Each run writes its job's files (frame files, received files, settings),
# which on a disk make the runs wait for it: they go to memory when the
# machine has room there (a gigabyte free), unless TMPDIR says otherwise.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
  free_kb=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [[ $free_kb =~ ^[0-9]+$ ]] && ((free_kb > 1048576)); then
    files=$(mktemp -d /dev/shm/veltrax-simulate.XXXXXX) && export TMPDIR=$files
  fi
fi
start=$(date +%s.%N)
share=$(((seeds + jobs - 1) / jobs))
pids=()
for ((j = 0; j < jobs; ++j)); do
  from=$((first + j * share))
  count=$share
  ((from + count > first + seeds)) && count=$((first + seeds - from))
  ((count > 0)) || continue
  "$program" --first "$from" --count "$count" "${digest_flag[@]}" >"$out/$j.txt" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid"
  code=$?
  # A batch exits 1 when a seed broke an invariant; with SIM_KNOWN, which of
  # those are known and open is judged below. Any other end (a crash, a run
  # that could not be ended) fails the run.
  if ((code != 0)) && { [[ -z ${SIM_KNOWN:-} ]] || ((code != 1)); }; then status=1; fi
done
end=$(date +%s.%N)

if [[ -n $record ]]; then
  # The digest file on stdout, everything else on stderr.
  "$program" --digest-file < <(cat "$out"/*.txt) || status=1
  exec 1>&2
fi
cat "$out"/*.txt | grep -v -e '^runs ' -e '^state ' -e '^digest ' -e '^cost ' || true
cat "$out"/*.txt | awk -v start="$start" -v end="$end" '
  BEGIN { wall = end - start }
  /^runs / { runs += $2; violations += $6; rows += $8; due += $10 }
  /^state / { states[$2] += $3 }
  /^cost / {
    judged += $3
    if (ratio_seed == "" || $4 > ratio) { ratio = $4; ratio_seed = $2 }
    if (excess_seed == "" || $5 > excess) { excess = $5; excess_seed = $2 }
  }
  END {
    rate = 0
    if (wall > 0) rate = runs / wall
    printf "%d runs in %.1f s: %.0f runs per second; %d rows, %d violations\n", runs, wall, rate, rows, violations
    printf "%d rows held to end Done (a sound scale, a network that loses nothing, nothing in the way)\n", due
    if (judged > 0) {
      printf "%d rows held to the reference walker; the worst: time %.3f of the walker'"'"'s (less 1 s per fault met, seed %s), frames %+d over the walker'"'"'s and one per fault met (seed %s)\n", judged, ratio, ratio_seed, excess, excess_seed
    }
    printf "final states of the rows:\n"
    for (s in states) {
      share = 0
      if (rows > 0) share = 100 * states[s] / rows
      printf "  %-16s %8d  %5.1f%%\n", s, states[s], share
    }
  }'

# The share of rows that ended Done, against the usual share.
share_file=${SIM_DONE_SHARE:-$root/tests/simulation/done_share.txt}
if ((seeds >= 100)) && [[ -r $share_file ]]; then
  usual=$(grep -v '^#' "$share_file" | awk 'NF { print $1; exit }')
  if ! cat "$out"/*.txt | awk -v usual="$usual" '
    /^runs / { rows += $8 }
    /^state Done / { done += $3 }
    END {
      share = rows > 0 ? 100 * done / rows : 0
      if (share < usual / 2) {
        printf "too few rows ended Done: %.1f%% of %d, below half of the usual %.1f%%\n", share, rows, usual
        exit 1
      }
    }'; then
    status=1
  fi
fi

if [[ -n $digests && -z $record ]]; then
  "$program" --compare-digests "$digests" < <(cat "$out"/*.txt) || status=1
fi

# Which violating seeds are not known to be open.
violating=$(cat "$out"/*.txt | sed -n 's/^VIOLATION seed \([0-9]*\):.*/\1/p' | sort)
if [[ -n ${SIM_KNOWN:-} ]]; then
  known=$(grep -v '^#' "$SIM_KNOWN" | awk 'NF { print $1 }' | sort)
  new=$(comm -23 <(echo "$violating") <(echo "$known") | grep . || true)
  open=$(comm -12 <(echo "$violating") <(echo "$known") | grep . || true)
  gone=$(comm -13 <(echo "$violating") <(echo "$known") | grep . |
    awk -v lo="$first" -v hi="$((first + seeds - 1))" '$1 >= lo && $1 <= hi' || true)
  [[ -n $open ]] && echo "known open violations (in $SIM_KNOWN):" $open
  [[ -n $gone ]] && echo "known seeds that no longer break anything (remove them from $SIM_KNOWN):" $gone
  if [[ -n $new ]]; then
    # The first of them by seed; a fault planted back breaks thousands.
    count=$(echo "$new" | wc -l)
    first_new=$(echo "$new" | sort -n | head -n 40 | tr '\n' ' ')
    if ((count > 40)); then
      echo "new violations: $count seeds; the first: $first_new..."
    else
      echo "new violations:" $first_new
    fi
    exit 1
  fi
  exit $status
fi
[[ -z $violating ]] || status=1
exit $status
