#!/usr/bin/env bash
# Takes docs/dialog.png: the progress dialog of Veltrax.dll during a send of
# the item table to three simulated scales that answer slowly, drawn by Wine
# on a virtual X screen (Xvfb) with a Chinese locale, so the dialog shows its
# own Chinese texts.
#
#   bash scripts/screenshot.sh [OUTPUT.png]
#
# Builds what is missing with the native and win32 presets. The folders can
# be changed with VELTRAX_NATIVE_DIR and VELTRAX_WIN32_DIR (then they must be
# configured already). As root on Debian 12 it installs Wine, Xvfb,
# ImageMagick, a Chinese font and the zh_CN.UTF-8 locale when they are missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/lib/common.sh

output=${1:-docs/dialog.png}
native_dir=${VELTRAX_NATIVE_DIR:-build/native}
win32_dir=${VELTRAX_WIN32_DIR:-build/win32}
# Each frame of seven items is answered this late, a different pace per
# scale, so the three rows show different progress when the picture is taken.
late_ms=(350 550 800)
items=70
shot_delay_ms=2500

veltrax_section "Tools"
veltrax_install_missing "${VELTRAX_NATIVE_PACKAGES[@]}" "${VELTRAX_WIN32_PACKAGES[@]}" \
  "xvfb:xvfb-run" "imagemagick:import" "fonts-wqy-microhei:"
if ! command -v wine >/dev/null 2>&1; then
  if [[ $(id -u) != 0 ]]; then
    echo "Wine is missing: install wine and wine32 (after dpkg --add-architecture i386)." >&2
    exit 1
  fi
  dpkg --add-architecture i386
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends wine wine32 </dev/null
fi
# Wine's code page follows LC_ALL: zh_CN.UTF-8 gives code page 936 (GBK).
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  if [[ $(id -u) != 0 ]]; then
    echo "The zh_CN.UTF-8 locale is missing: generate it with locale-gen." >&2
    exit 1
  fi
  veltrax_install_missing "locales:locale-gen"
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi

veltrax_section "Build Veltrax.dll, the screenshot host and scale-sim"
if [[ -z ${VELTRAX_WIN32_DIR:-} ]]; then cmake --preset win32 >/dev/null; fi
cmake --build "$win32_dir" -j "$(veltrax_jobs)" --target veltrax screenshot_host >/dev/null
if [[ -z ${VELTRAX_NATIVE_DIR:-} ]]; then cmake --preset native >/dev/null; fi
cmake --build "$native_dir" -j "$(veltrax_jobs)" --target scale-sim >/dev/null
echo "Built $win32_dir/Veltrax.dll, $win32_dir/screenshot_host.exe and $native_dir/scale-sim."

work=$root/$win32_dir/screenshot
rm -rf "$work"
mkdir -p "$work/app"
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEARCH=win32 LC_ALL=zh_CN.UTF-8
# No downloads of the .NET and HTML runtimes into the fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  veltrax_stop_sim
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

veltrax_section "Wine prefix"
timeout 180 xvfb-run -a wineboot -i >/dev/null 2>&1
# The dialog asks for the face 宋体; the prefix has no such font, so it is
# mapped to the Chinese font that is installed.
# regedit reads a version 5 file as UTF-16LE.
{
  printf '\xff\xfe'
  printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
    '"宋体"="WenQuanYi Micro Hei"' '"SimSun"="WenQuanYi Micro Hei"' | iconv -f UTF-8 -t UTF-16LE
} >"$work/fonts.reg"
timeout 60 wine regedit "$work/fonts.reg" >/dev/null 2>&1
wineserver -w
# The glyphs of the title bar's close box come from Marlett, which this
# Wine build keeps outside the prefix.
for font in /usr/share/wine/fonts/marlett.ttf; do
  if [[ -f $font ]]; then cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"; fi
done
echo "Prefix ready at $WINEPREFIX."

veltrax_section "Start three slow simulated scales"
faults=()
for k in 1 2 3; do faults+=(--fault "late=${late_ms[k - 1]}@$k"); done
veltrax_start_sim "$native_dir/scale-sim" "$work/scale-sim.out" 3 "${faults[@]}" || exit 1
cat "$work/scale-sim.out" >&2
  exit 1
fi
cat "$work/scale-sim.out"

# The application folder: the three scales' addresses, and an item file of
# the sample's first line under $items item numbers (GBK, as a host writes it).
veltrax_write_scale_addresses "$work/app/ScaleAddress.ini"
first_line=$(head -n 1 examples/data/table_1207.gbk.txt | tr -d '\r')
for ((n = 1; n <= items; n++)); do
  printf '%s\r\n' "$((1000 + n)),${first_line#*,}"
done >"$work/app/items.txt"

veltrax_section "Send and take the picture"
cp "$win32_dir/Veltrax.dll" "$win32_dir/screenshot_host.exe" "$work/"
mark=$work/dialog.rect
app_win=$(winepath -w "$work/app/")
items_win=$(winepath -w "$work/app/items.txt")
mark_win=$(winepath -w "$mark")
# One X screen for the host and the capture. Wine's virtual desktop draws the
# dialog's title bar itself, as no window manager runs on the screen.
# run.sh MARK PICTURE PROGRAM ARGS...: runs the program in the desktop, and
# once it has written the dialog's rectangle to MARK, captures that part of
# the screen into PICTURE.
cat >"$work/run.sh" <<'EOF'
set -u
mark=$1 picture=$2
shift 2
wine explorer /desktop=veltrax,1024x768 "$@" &
host=$!
for _ in $(seq 400); do
  [ -s "$mark" ] && break
  kill -0 "$host" 2>/dev/null || break
  sleep 0.05
done
if [ -s "$mark" ]; then
  import -window root -crop "$(cat "$mark")" +repage "$picture"
fi
wait "$host"
EOF
timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/run.sh" "$mark" "$work/dialog.png" \
  "$work/screenshot_host.exe" "$app_win" "1,2,3" "$items_win" "$mark_win" "$shot_delay_ms" 2>&1 |
  grep -v '^$' || true
if [[ ! -s $work/dialog.png ]]; then
  echo "No picture was taken: the dialog did not come up." >&2
  exit 1
fi
mkdir -p "$(dirname "$output")"
cp "$work/dialog.png" "$output"
echo "Wrote $output ($(identify -format '%wx%h' "$output"))."
