#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as .clang-format says (clang-format 14,
# Debian's `clang-format`). With --fix, formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# Other major versions of clang-format lay out some constructs differently, so only 14 can judge.
formatter=
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q ' version 14\.'; then
        formatter=$candidate
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "The format check needs clang-format 14 (Debian 12: apt-get install clang-format-14);" \
        "found: $(clang-format --version 2>/dev/null || echo "no clang-format")." >&2
    exit 2
fi
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    "$formatter" -i "${sources[@]}"
else
    "$formatter" --dry-run --Werror "${sources[@]}"
    echo "Formatting: ${#sources[@]} sources as .clang-format says."
fi
