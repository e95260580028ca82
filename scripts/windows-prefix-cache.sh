#!/usr/bin/env bash
# Prints the MinGW-w64 prefix for the Windows build, unpacking it first where needed.
# The prefix comes from the archive beside the checkout (../shared/windows/mingw-prefix.tar.xz, or
# ALIGNMENT_WIN_PREFIX_ARCHIVE) into build-win-prefix/, once per archive checksum; or, without an
# archive, from a prefix built earlier by scripts/windows-prefix.sh into build-win-prefix/.
# Exit status 3 (and nothing printed) when no prefix can be had.
# With --available: only says by its exit status (0 or 3) whether a prefix can be had; unpacks nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
archive=${ALIGNMENT_WIN_PREFIX_ARCHIVE:-"$root/../shared/windows/mingw-prefix.tar.xz"}
cache="$root/build-win-prefix"

if [ "${1:-}" = --available ]; then
    [ -f "$archive" ] || [ -f "$cache/built/mingw-prefix/mingw-toolchain.cmake" ] || exit 3
    exit 0
fi

if [ -f "$archive" ]; then
    sum=$(sha256sum "$archive" | cut -c1-16)
    target="$cache/$sum"
    if [ ! -f "$target/mingw-prefix/mingw-toolchain.cmake" ]; then
        rm -rf "$target.partial"
        mkdir -p "$target.partial"
        tar -C "$target.partial" -xJf "$archive"
        rm -rf "$target"
        mv "$target.partial" "$target"
    fi
    echo "$target/mingw-prefix"
elif [ -f "$cache/built/mingw-prefix/mingw-toolchain.cmake" ]; then
    echo "$cache/built/mingw-prefix"
else
    exit 3
fi
