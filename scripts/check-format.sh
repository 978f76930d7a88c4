#!/usr/bin/env bash
# Checks that the C++ files changed since the tree adopted its .clang-format are formatted by it.
# Usage: scripts/check-format.sh [base-commit]   (default: the commit that added .clang-format)
# With --fix, formats those files in place instead of checking them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
base=${1:-$(git log --diff-filter=A --format=%H -- .clang-format | tail -n 1)}
if [ -z "$base" ]; then
  echo "check-format: no base commit (.clang-format is not committed)" >&2
  exit 2
fi

# Files changed since the base (committed or not) that still exist.
changed() {
  git diff --name-only "$base" -- '*.cpp' '*.h'
  git ls-files --others --exclude-standard -- '*.cpp' '*.h'
}
mapfile -t files < <(changed | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ file changed since ${base:0:12}"
  exit 0
fi

if [ $fix -eq 1 ]; then
  clang-format -i "${files[@]}"
  echo "check-format: formatted ${#files[@]} files"
  exit 0
fi

bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -ne 0 ]; then
  echo "check-format: not formatted by .clang-format (run scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} changed files formatted"
