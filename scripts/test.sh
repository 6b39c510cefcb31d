#!/usr/bin/env bash
# Builds the two Windows DLLs, the Linux library and the sanitizer build, and runs
# every test of the two Linux builds and the DLLs' tests under Wine; then builds with
# ThreadSanitizer and runs the whole suite under it, then runs every fuzz target for a
# bounded time. A failed step does not hide the others:
# every step runs whose inputs were built, and the script exits non-zero if
# any step failed. The win32 and win64 builds come first: the native export
# tests read build/win32 and build/win64.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
source scripts/lib/common.sh

jobs=$(veltrax_jobs)
failed=()

veltrax_section "Build tools"
veltrax_install_missing "${VELTRAX_NATIVE_PACKAGES[@]}" "${VELTRAX_WIN32_PACKAGES[@]}" \
  "${VELTRAX_WIN64_PACKAGES[@]}" "${VELTRAX_BINDING_PACKAGES[@]}" \
  "${VELTRAX_RELEASE_PACKAGES[@]}" || exit 1
veltrax_section "Wine and Xvfb"
wine_ready=1
veltrax_install_wine || { wine_ready=0; failed+=("install wine"); }

veltrax_section "Format"
bash scripts/check_format.sh || failed+=("format")

built=()
for preset in win32 win64 native sanitize; do
  veltrax_section "Configure $preset"
  if ! cmake --preset "$preset"; then
    failed+=("configure $preset")
    continue
  fi
  veltrax_section "Build $preset"
  if cmake --build --preset "$preset" -j "$jobs"; then
    built+=("$preset")
  else
    failed+=("build $preset")
  fi
done

for preset in native sanitize; do
  [[ " ${built[*]} " == *" $preset "* ]] || continue
  veltrax_section "Test $preset"
  ctest --preset "$preset" -j "$jobs" --output-on-failure --no-tests=error || failed+=("test $preset")
done

# The workers against simulated scales on a simulated network, in virtual
# time: 20,000 seeds, each a job with its own faults, each run's digest the
# one recorded (a change of what the library does to a scale or a file
# must be recorded on purpose: scripts/simulate.sh --digests 20000).
if [[ " ${built[*]} " == *" native "* ]]; then
  veltrax_section "Simulate 20000 seeds"
  SIM_JOBS=$jobs SIM_KNOWN=tests/simulation/known_open_seeds.txt \
    SIM_DIGESTS=tests/simulation/digests.txt scripts/simulate.sh 20000 ||
    failed+=("simulate")
fi

# Both Windows DLLs under Wine, against the native scale-sim.
if ((wine_ready)) && [[ " ${built[*]} " == *" win32 "* && " ${built[*]} " == *" win64 "* &&
  " ${built[*]} " == *" native "* ]]; then
  veltrax_section "Test win32 and win64 under Wine"
  # Each program has its own bound; this one holds the whole run to minutes.
  timeout 1500 scripts/wine_tests.sh build/win32 build/native build/win64 ||
    failed+=("test win32 and win64 under wine")
fi

# The release archives into build/packages: the Debian package and, from the
# two Windows builds, the zip. The package is then installed with dpkg -i, a C
# host builds against it with pkg-config alone, and it is removed again.
if [[ " ${built[*]} " == *" native "* ]]; then
  veltrax_section "Release archives"
  rm -rf build/packages
  if cpack --config build/native/CPackConfig.cmake -B build/packages >build/cpack-deb.log 2>&1; then
    veltrax_section "Install the Debian package"
    scripts/deb_install_test.sh build/packages/veltrax_*.deb build/deb-install || failed+=("deb install")
  else
    cat build/cpack-deb.log
    failed+=("debian package")
  fi
  if [[ " ${built[*]} " == *" win32 "* && " ${built[*]} " == *" win64 "* ]]; then
    cpack --config build/win64/CPackConfig.cmake -B build/packages >build/cpack-zip.log 2>&1 ||
      { cat build/cpack-zip.log; failed+=("windows zip"); }
  fi
  ls -l build/packages/*.deb build/packages/*.zip 2>/dev/null
fi

# The whole suite under ThreadSanitizer: the preset's TSAN_OPTIONS make the
# first race report fail its test, and nothing is suppressed.
veltrax_section "Configure tsan"
if cmake --preset tsan; then
  veltrax_section "Build tsan"
  if cmake --build --preset tsan -j "$jobs"; then
    veltrax_section "Test tsan"
    ctest --preset tsan -j "$jobs" --output-on-failure --no-tests=error || failed+=("test tsan")
  else
    failed+=("build tsan")
  fi
else
  failed+=("configure tsan")
fi

# Every libFuzzer target for a bounded time with AddressSanitizer and
# UndefinedBehaviorSanitizer, as many at once as there are cores; a finding
# fails the step and its input stays in build/fuzz/findings/.
veltrax_section "Fuzz"
if veltrax_install_missing "${VELTRAX_FUZZ_PACKAGES[@]}" && cmake --preset fuzz &&
  cmake --build --preset fuzz -j "$jobs"; then
  bash scripts/fuzz.sh build/fuzz "${VELTRAX_FUZZ_SECONDS:-20}" "$jobs" || failed+=("fuzz")
else
  failed+=("build fuzz")
fi

if ((${#failed[@]} > 0)); then
  veltrax_section "FAILED: ${failed[*]}"
  exit 1
fi
veltrax_section "All builds and tests passed"
