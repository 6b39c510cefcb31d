#!/usr/bin/env bash
# The long soak: 1,000 jobs in one process through the exported functions
# (sends, receives, deletes, clock sets, a rejecting scale, Stop), against
# simulated scales on 127.0.0.1. Prints the open descriptors, threads,
# resident memory and tmp/ files at the start and the end, and fails when
# any of them grew or a result was wrong. The test command runs 100 jobs.
#
# Usage: scripts/soak.sh [jobs]   (the native build is made when missing)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
jobs=${1:-1000}
tests=build/native/tests/veltrax_tests
if [[ ! -x $tests ]]; then
  cmake --preset native && cmake --build --preset native -j "$(nproc 2>/dev/null || echo 2)" || exit 1
fi
VELTRAX_SOAK_JOBS=$jobs "$tests" --gtest_filter='Soak.*'
