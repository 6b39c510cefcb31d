#!/usr/bin/env bash
# Installs the Debian package as a user would (dpkg -i), builds a small C
# host against the installed library with pkg-config alone, runs it, and
# removes the package again. Needs root; the test command runs it.
#
# Usage: scripts/deb_install_test.sh PACKAGE.deb WORK
# Ends with the line "N passed, M failed".
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deb=$(realpath "$1")
work=$2
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; }
summary() { echo "$passed passed, $failed failed"; }

if [[ $(id -u) != 0 ]]; then
  echo "dpkg -i needs root: skipped"
  exit 0
fi
# The package is installed system-wide: a second test command on the same
# machine (two clones tested side by side) waits here for the first one's
# install, test and removal instead of finding its package installed.
# The wait is far longer than one install test takes (a few seconds; under
# a minute on two loaded cores), so only a test command that hangs holding
# the lock makes this one fail.
lock_wait_seconds=900
exec 9>/var/lock/veltrax-deb-install.lock
if ! flock -w "$lock_wait_seconds" 9; then
  fail "dpkg -i (another test command held the install lock for $lock_wait_seconds s)"
  summary
  exit 1
fi
if dpkg-query -W -f='${Status}' veltrax 2>/dev/null | grep -q "install ok installed"; then
  echo "a veltrax package is installed already; it is left alone" >&2
  fail "dpkg -i (veltrax already installed)"
  summary
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
# Steps below change folder; every path into WORK must hold from each.
work=$(cd "$work" && pwd)
trap 'dpkg -P veltrax >/dev/null 2>&1' EXIT

if dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then
  pass "dpkg -i $(basename "$deb")"
else
  cat "$work/dpkg.log"
  fail "dpkg -i $(basename "$deb")"
  summary
  exit 1
fi

# Only the system's own search paths: nothing points at the build tree (on a
# merged /usr the loader may name /lib for /usr/lib).
flags=$(env -u PKG_CONFIG_PATH pkg-config --cflags --libs veltrax 2>"$work/pkg-config.err")
if [[ $? == 0 ]] && cc "$root/tests/install/host/host.c" $flags -o "$work/host" 2>"$work/cc.err"; then
  pass "a C host builds with pkg-config ($flags)"
else
  cat "$work/pkg-config.err" "$work/cc.err" 2>/dev/null
  fail "a C host builds with pkg-config"
fi
if [[ -x $work/host ]]; then
  out=$(env -u LD_LIBRARY_PATH "$work/host" 2>"$work/host.err")
  if [[ $out == "TestCallFun returned 0" ]] && grep -q "a=20,b=22,a+b=42,installed" "$work/host.err" &&
    ldd "$work/host" | grep -Eq "libveltrax.so.0 => (/usr)?/lib/libveltrax.so.0 "; then
    pass "the host loads /usr/lib/libveltrax.so.0 and calls it"
  else
    echo "$out"
    cat "$work/host.err"
    ldd "$work/host"
    fail "the host loads /usr/lib/libveltrax.so.0 and calls it"
  fi
fi
if /usr/bin/veltrax --version | grep -q "^veltrax " && /usr/bin/scale-sim --help >/dev/null 2>&1; then
  pass "the installed veltrax and scale-sim run"
else
  fail "the installed veltrax and scale-sim run"
fi

# What the package carries for its users beside the library: the man page,
# the translations, the sample data, and bindings that find the installed
# library with no setting.
if zcat /usr/share/man/man1/veltrax.1.gz 2>/dev/null | grep -q '^\.SS status' &&
  [[ -f /usr/share/veltrax/examples/Language.ini && -f /usr/share/veltrax/examples/data/table_1207.utf16.txt ]] &&
  [[ -f /usr/share/veltrax/bindings/dotnet/Veltrax.cs && -f /usr/share/veltrax/bindings/pascal/Veltrax.pas ]]; then
  pass "the man page, Language.ini, the sample data and the bindings are installed"
else
  fail "the man page, Language.ini, the sample data and the bindings are installed"
fi
if python3 -m pip --version >/dev/null 2>&1; then
  if python3 -m pip install --quiet --no-index --no-cache-dir --target "$work/py" \
    /usr/share/veltrax/bindings/python >"$work/pip.log" 2>&1 &&
    out=$(cd "$work" && env -u VELTRAX_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$work/py" python3 -c \
      'import veltrax; print(veltrax.Library().path)' 2>&1) && [[ $out == libveltrax.so.0 ]]; then
    pass "the installed Python binding loads the installed library with no setting"
  else
    cat "$work/pip.log"
    echo "$out"
    fail "the installed Python binding loads the installed library with no setting"
  fi
fi

if dpkg -P veltrax >"$work/dpkg-P.log" 2>&1 && [[ ! -e /usr/lib/libveltrax.so.0 ]]; then
  pass "dpkg -P removes it"
else
  cat "$work/dpkg-P.log"
  fail "dpkg -P removes it"
fi
trap - EXIT
summary
((failed == 0))
