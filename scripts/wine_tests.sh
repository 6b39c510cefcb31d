#!/usr/bin/env bash
# Runs both Windows libraries under Wine, the way 32-bit and 64-bit hosts
# load them: the cross-built host programs beside build/win32/Veltrax.dll,
# then the same programs built for 64-bit beside build/win64/Veltrax.dll, talk
# to one scale-sim running natively on 127.0.0.1. Wine gets one fresh 64-bit
# prefix under the 32-bit build folder (it runs 32-bit programs too), one
# Wine server for both runs, a Chinese locale (code page 936) and a virtual
# display from Xvfb, which it needs for windows even when the dialog is hidden.
#
# Usage: scripts/wine_tests.sh [WIN32_BUILD [NATIVE_BUILD [WIN64_BUILD]]]
# (defaults build/win32, build/native and build/win64). Exits non-zero on any
# failure and ends with the line "N passed, M failed".
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/lib/common.sh"
win32=$(realpath -m "${1:-$root/build/win32}")
native=$(realpath -m "${2:-$root/build/native}")
win64=$(realpath -m "${3:-$root/build/win64}")

# Everything below runs with a display of its own.
if [[ -z ${VELTRAX_WINE_DISPLAY:-} ]]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (package xvfb)" >&2; exit 1; }
  VELTRAX_WINE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$win32" "$native" "$win64"
fi

work=$win32/wine-tests
export WINEPREFIX=$work/prefix
export WINEARCH=win64
export WINEDEBUG=-all
# Wine takes its code page from LC_ALL; the locale need not be installed.
wine_locale=zh_CN.UTF-8
# No downloads of the .NET and HTML runtimes into the fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

passed=0
failed=0
failed_names=()
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); failed_names+=("$1"); echo "FAIL $1"; }

# A Unix path as Wine's Z: drive names it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

cleanup() {
  veltrax_stop_sim
  wineserver -k 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' TERM INT

summary() {
  echo
  ((failed > 0)) && echo "Failed: ${failed_names[*]}"
  echo "$passed passed, $failed failed"
}

for f in "$win32/Veltrax.dll" "$win32/wine_host.exe" "$win32/ini_cases.exe" \
  "$win32/stop_wait_check.exe" "$native/scale-sim" "$win64/Veltrax.dll" "$win64/wine_host.exe" \
  "$win64/ini_cases.exe" "$win64/stop_wait_check.exe"; do
  if [[ ! -f $f ]]; then
    fail "missing $f (build the win32, win64 and native presets first)"
    summary
    exit 1
  fi
done

rm -rf "$work"
mkdir -p "$work/dump"

echo "Preparing a fresh Wine prefix in $WINEPREFIX"
if ! LC_ALL=$wine_locale timeout 180 wineboot -i >"$work/wineboot.log" 2>&1; then
  fail "wineboot -i (see $work/wineboot.log)"
  summary
  exit 1
fi
# One server for all runs, so each program starts quickly; killed at the end.
wineserver -p >/dev/null 2>&1

# run NAME COMMAND...: one Wine program of the build in $build, bounded, its
# output indented. Names of the 64-bit run start with "win64/".
build=$win32
run() {
  local name=$1 rc
  shift
  echo "---- $name"
  mkdir -p "$(dirname "$work/$name")"
  # Into files, not a pipe: Wine's helper processes would hold a pipe open.
  (cd "$build" && LC_ALL=$wine_locale timeout 90 wine "$@" >"$work/$name.out" 2>"$work/$name.err")
  rc=$?
  sed 's/^/    /' "$work/$name.out"
  if ((rc == 0)); then
    pass "$name"
  else
    ((rc == 124)) && echo "    (timed out)"
    grep -v -e '^$' -e 'X connection' "$work/$name.err" | sed 's/^/    stderr: /' | head -20
    fail "$name"
  fi
}

# Scales: 1 answers, 2 refuses connections, 3 and 4 answer each frame 3 s
# late, so the stop case finds them still working.
if ! veltrax_start_sim "$native/scale-sim" "$work/sim.out" 4 --fault refuse@2 \
  --fault late=3000@3 --fault late=3000@4 --dump "$work/dump"; then
  fail "scale-sim did not start"
  summary
  exit 1
fi
ports=("${veltrax_sim_ports[@]}")
echo "scale-sim on ports ${ports[*]}"

# The same programs and cases for each DLL, each run in folders of its own.
# The clock case sends the local date; a run across midnight may see either day.
days=("$(date +%y-%m-%d)")
for build in "$win32" "$win64"; do
  prefix=""
  [[ $build == "$win64" ]] && prefix="win64/"
  mkdir -p "$work/${prefix}apps" "$work/${prefix}ini"
  # The INI and code-page table against the Windows platform layer.
  run "${prefix}ini-cases" ini_cases.exe "$(windows_path "$work/${prefix}ini")\\"
  # The native dialog driven directly by scripted handlers.
  run "${prefix}win32-view" win32_view_check.exe
  # The socket waits that end on a job's Stop.
  run "${prefix}stop-waits" stop_wait_check.exe
  run "${prefix}exports" wine_host.exe exports
  apps=$(windows_path "$work/${prefix}apps")
  for name in send receive delete clock start-codes hidden stop testcallfun send-test unload \
    orphans; do
    run "$prefix$name" wine_host.exe "$name" "$apps" "${ports[@]}"
  done
done
days+=("$(date +%y-%m-%d)")

# The simulated scale's own record of what arrived: stopping it writes its tables.
veltrax_stop_sim
echo "---- scale holds the GBK item texts"
items=$work/dump/scale1_1207.txt
# Item 1001: the 8-bit field at offset 4 holds the GBK bytes C6 BB B9 FB of
# "苹果" as sent; the name at offset 28 holds it as UTF-16LE (F9 82 9C 67).
line=$(grep -i '^1001 ' "$items" 2>/dev/null | head -1)
hex=${line#* }
hex=${hex,,}
echo "    item 1001: ${hex:0:120}..."
if [[ ${hex:8:8} == c6bbb9fb && ${hex:56:8} == f9829c67 ]]; then
  pass "scale-dump-gbk"
else
  fail "scale-dump-gbk"
fi
echo "---- scale clock was set to today"
clock=$(grep '^clock ' "$work/dump/scale1_1238.txt" 2>/dev/null | head -1)
echo "    ${clock:-no clock on scale 1}; today ${days[*]}"
read -r _ _ clock_day _ <<<"$clock"
if [[ -n $clock && ($clock_day == "${days[0]}" || $clock_day == "${days[1]}") ]]; then
  pass "scale-dump-clock"
else
  fail "scale-dump-clock"
fi

summary
((failed == 0))
