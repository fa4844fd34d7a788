#!/bin/sh
# Formats the project's C++ sources with clang-format 14 (Debian's), as
# .clang-format describes them. With --check nothing is changed: the files
# that would change are listed and the status is non-zero.
set -eu
cd "$(dirname "$0")/.."
format=clang-format-14
command -v "$format" >/dev/null 2>&1 || {
  echo "format.sh: $format is missing (scripts/setup.sh --test installs it)" >&2
  exit 2
}
if [ "${1:-}" = "--check" ]; then
  differ=0
  for f in $(git ls-files '*.cpp' '*.h'); do
    if ! "$format" --style=file "$f" | cmp -s - "$f"; then
      echo "not formatted: $f"
      differ=1
    fi
  done
  [ "$differ" -eq 0 ] || echo "run scripts/format.sh to format them" >&2
  exit "$differ"
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --style=file -i
