#!/usr/bin/env bash
# Runs the "first send from Python, C# and Pascal" of docs/hosts.md as a
# reader would type it, from the top of the source tree, against this
# build: its shell blocks in order, with only the folder (/tmp/shop), the
# port (47011) and the build folder (build/native) swapped for this run's,
# and the build step left out (the build is there already). Then checks
# that every language's send succeeded and the scale holds the items.
#
# Usage: run_hosts_walkthrough.sh SOURCE_DIR BUILD_DIR WORK
# Exits 77 (skipped) when a binding's tools are not on this machine.
set -uo pipefail

source=$1 build=$2 work=$3
skip() {
  echo "skipped: $* (scripts/test.sh installs it)"
  exit 77
}
for tool in python3 mcs mono fpc; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
python3 -m pip --version >/dev/null 2>&1 || skip "no pip (package python3-pip)"

rm -rf "$work"
mkdir -p "$work"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

python3 - "$source/docs/hosts.md" "$work" "$port" "$build" >"$work/walkthrough.sh" <<'PY'
import re
import sys

doc, work, port, build = sys.argv[1:5]
text = open(doc, encoding="utf-8").read()
start = text.index("## A first send from Python, C# and Pascal")
end = text.index("\n## ", start + 1)
blocks = re.findall(r"```sh\n(.*?)```", text[start:end], re.S)
script = "\n".join(blocks)
lines = [line for line in script.split("\n") if not line.startswith("cmake --preset")]
script = "\n".join(lines)
script = script.replace("$PWD/build/native", "@BUILD@").replace("build/native", "@BUILD@")
script = script.replace("@BUILD@", build)
script = script.replace("/tmp/shop", work + "/shop").replace("47011", port)
print("set -e")
print("trap 'kill $(jobs -p) 2>/dev/null || true' EXIT")
print(script)
# The stopped scale's dump is written as it ends: wait for it.
print("wait")
PY

cd "$source" || exit 1
timeout 300 bash "$work/walkthrough.sh" >"$work/out.txt" 2>&1
status=$?
failed=0
for want in "python: 0 every scale succeeded" "c#: 0 every scale succeeded" \
  "pascal: 0 every scale succeeded" "1001,鲜果01," "1003,MILK," "dumped 2 files into"; do
  if grep -qF -- "$want" "$work/out.txt"; then
    echo "ok   $want"
  else
    echo "FAIL $want"
    failed=1
  fi
done
if ((status != 0 || failed)); then
  echo "--- the walkthrough (exit $status) printed:"
  cat "$work/out.txt"
  exit 1
fi
echo "all checks passed"
