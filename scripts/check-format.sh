#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the project's
# .clang-format. Lists the files and how to fix them. Run from anywhere inside the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}
command -v "$CLANG_FORMAT" >/dev/null || CLANG_FORMAT=clang-format
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-format: not a git checkout; nothing to check" >&2
  exit 0
fi
# clang-format names each file it would change in its warnings ("FILE:LINE:COL: error: ...").
mapfile -t bad < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp' |
  xargs -0 -r -n 16 -P 4 "$CLANG_FORMAT" --style=file --dry-run --Werror 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#bad[@]})); then
  echo "check-format: ${#bad[@]} file(s) are not formatted with the project's .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "Fix with: $CLANG_FORMAT -i <file>..." >&2
  exit 1
fi
echo "check-format: every tracked C++ file is formatted"
