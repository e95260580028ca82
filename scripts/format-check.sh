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
# The repository's own sources: those git tracks, or, where git or the repository's history is not
# there (a copied tree), every source outside the build and package folders.
if command -v git >/dev/null && git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t sources < <(find . \( -path './build*' -o -path './dist' -o -path './.*' \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | LC_ALL=C sort)
fi
# A check that found nothing to check has checked nothing: that is a failure, not a success.
if ((${#sources[@]} == 0)); then
    echo "The format check found no C++ source under $root: nothing was checked." >&2
    exit 1
fi
if [ "${1:-}" = --fix ]; then
    "$formatter" -i "${sources[@]}"
else
    "$formatter" --dry-run --Werror "${sources[@]}"
    echo "Formatting: ${#sources[@]} sources as .clang-format says."
fi
