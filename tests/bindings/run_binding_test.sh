#!/usr/bin/env bash
# Builds one binding's test program the way a host project would take the
# binding (pip install of the Python package; mcs with Veltrax.cs; fpc in
# Delphi mode with Veltrax.pas) and runs it against the library and one
# simulated scale (run_with_scale_sim.sh).
#
# Usage: run_binding_test.sh python|dotnet|pascal SOURCE_DIR WORK SCALE_SIM LIBRARY
# with the tools in VELTRAX_PYTHON, VELTRAX_MCS and VELTRAX_MONO, VELTRAX_FPC.
# Exits 77 (skipped) when the binding's tools are not on this machine.
set -uo pipefail

kind=$1 source=$2 work=$3 sim=$4 library=$5
here=$source/tests/bindings
items=$source/examples/data/table_1207.utf16.txt
libdir=$(dirname "$library")
skip() {
  echo "skipped: $* (scripts/test.sh installs it)"
  exit 77
}
rm -rf "$work"
mkdir -p "$work/build"

case $kind in
  python)
    python=${VELTRAX_PYTHON:-}
    [[ -x $python ]] || skip "no python3"
    "$python" -m pip --version >/dev/null 2>&1 || skip "no pip for $python (package python3-pip)"
    # Offline: the package builds with its own backend and needs no index.
    "$python" -m pip install --quiet --no-index --no-cache-dir --target "$work/site" \
      "$source/bindings/python" || exit 1
    # The same package with the library it was built with inside.
    "$python" -m pip install --quiet --no-index --no-cache-dir --target "$work/carried" \
      --config-settings library="$library" "$source/bindings/python" || exit 1
    exec "$here/run_with_scale_sim.sh" "$sim" "$work/run" "$library" "$items" -- \
      env PYTHONPATH="$work/site" VELTRAX_CARRIED_SITE="$work/carried" "$python" \
      "$here/python_binding_test.py"
    ;;
  dotnet)
    [[ -x ${VELTRAX_MCS:-} && -x ${VELTRAX_MONO:-} ]] || skip "no mcs and mono (package mono-devel)"
    "$VELTRAX_MCS" -nologo -warnaserror -out:"$work/build/DotnetBindingTest.exe" \
      "$source/bindings/dotnet/Veltrax.cs" "$here/DotnetBindingTest.cs" || exit 1
    env -u LD_LIBRARY_PATH "$VELTRAX_MONO" "$work/build/DotnetBindingTest.exe" --load-error || exit 1
    exec "$here/run_with_scale_sim.sh" "$sim" "$work/run" "$library" "$items" -- \
      env LD_LIBRARY_PATH="$libdir" "$VELTRAX_MONO" "$work/build/DotnetBindingTest.exe"
    ;;
  pascal)
    [[ -x ${VELTRAX_FPC:-} ]] || skip "no fpc (package fpc)"
    "$VELTRAX_FPC" -Mdelphi -Sew -vw -Fu"$source/bindings/pascal" -Fl"$libdir" -FU"$work/build" \
      -o"$work/build/pascal_binding_test" "$here/pascal_binding_test.pas" >"$work/fpc.log" 2>&1 ||
      {
        cat "$work/fpc.log"
        exit 1
      }
    exec "$here/run_with_scale_sim.sh" "$sim" "$work/run" "$library" "$items" -- \
      env LD_LIBRARY_PATH="$libdir" "$work/build/pascal_binding_test"
    ;;
  *)
    echo "unknown binding: $kind" >&2
    exit 2
    ;;
esac
