#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as .clang-format says (clang-format 14,
# Debian's `clang-format`). With --fix, formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${sources[@]}"
else
    clang-format --dry-run --Werror "${sources[@]}"
    echo "Formatting: ${#sources[@]} sources as .clang-format says."
fi
