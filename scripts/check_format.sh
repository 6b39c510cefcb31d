#!/usr/bin/env bash
# Fails, naming each file, when a tracked C or C++ source differs from what
# clang-format makes of it with the checked-in .clang-format. Fix with:
#   git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format -i
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
differ=0
while IFS= read -r file; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file" >&2
    differ=1
  fi
done < <(git ls-files '*.c' '*.cpp' '*.h' '*.cc')
if ((differ)); then
  echo "Run: git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format -i" >&2
  exit 1
fi
echo "Every source file is formatted."
