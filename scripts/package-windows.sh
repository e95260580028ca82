#!/usr/bin/env bash
# Builds the Windows program (cross build, scripts/windows-setup.sh) and writes
# dist/alignment_view-win64.zip: what `cmake --install` lays out (alignment_view.exe, resources/ with
# the default configuration naming the vendor's MEGSV86x64.dll and the simulated amplifier library,
# "simulated amplifier/" with a ready configuration for it, README.txt, licenses/), plus every DLL the
# program needs (Qt, its platform, style and SQLite driver plugins, the compiler runtime) and the licence
# texts of the prefix's static libraries in the program and the driver (libxlsxwriter, zlib, SQLite),
# and the program's own LICENSE.txt.
# No arguments.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/windows-setup.sh" alignment_view megsv86_sim
prefix=$("$root/scripts/windows-prefix-cache.sh")
build="$root/build-win"
name=alignment_view-win64
stage="$build/package/$name"
zip_file="$root/dist/$name.zip"
cxx=x86_64-w64-mingw32-g++-posix
objdump=x86_64-w64-mingw32-objdump

rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >/dev/null
mkdir -p "$stage/platforms" "$stage/styles" "$stage/sqldrivers"
cp "$prefix"/bin/Qt6Core.dll "$prefix"/bin/Qt6Gui.dll "$prefix"/bin/Qt6Widgets.dll "$prefix"/bin/Qt6Sql.dll "$stage/"
cp "$prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# The alignment history's index: Qt Sql's SQLite driver, with SQLite linked into it.
cp "$prefix/plugins/sqldrivers/qsqlite.dll" "$stage/sqldrivers/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(realpath "$($cxx -print-file-name=$dll)")" "$stage/"
done
# The licence texts of the static libraries from the prefix that the program contains (the workbook's
# libxlsxwriter, with the parts it bundles, and zlib), as the prefix's recipe took them from Debian's
# sources.
cp "$prefix/share/licenses/libxlsxwriter/License.txt" "$stage/licenses/libxlsxwriter.txt"
cp "$prefix/share/licenses/zlib/LICENSE" "$stage/licenses/zlib.txt"
sed 's/$/\r/' "$prefix/share/licenses/sqlite/LICENSE.md" >"$stage/licenses/sqlite.txt"
# The program's own licence, with Windows line ends, at the top of the package.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"

# The licence notice names the Qt it was written for; a prefix with another Qt needs a new notice.
qt_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$prefix/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake")
if ! grep -q "^Qt $qt_version (" "$stage/licenses/README.txt"; then
    echo "licenses/README.txt does not describe the prefix's Qt $qt_version: update resources/windows/licenses/" >&2
    exit 1
fi

# Debug symbols stay in the build (the runtime DLLs ship with them from Debian).
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

grep -q '^  dll_name: MEGSV86x64.dll ' "$stage/resources/alignment_config.yaml"
grep -q '^  dll_name: MEGSV86sim.dll ' "$stage/simulated amplifier/alignment_config.yaml"

# Every DLL that a file of the package imports and that the build took from the toolchain or the
# prefix (not from Windows itself) must be in the package beside the program.
toolchain_dirs=("$prefix/bin" "$(dirname "$(realpath "$($cxx -print-file-name=libstdc++-6.dll)")")"
                "$(dirname "$(realpath "$($cxx -print-file-name=libwinpthread-1.dll)")")")
missing=0
while IFS= read -r -d '' file; do
    for dll in $($objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        for dir in "${toolchain_dirs[@]}"; do
            if [ -e "$dir/$dll" ] && [ ! -e "$stage/$dll" ]; then
                echo "missing from the package: $dll (needed by ${file#"$stage/"})" >&2
                missing=1
            fi
        done
    done
done < <(find "$stage" \( -name '*.exe' -o -name '*.dll' \) -print0)
[ "$missing" = 0 ]

mkdir -p "$root/dist"
rm -f "$zip_file"
(cd "$build/package" && zip -q -r -X "$zip_file" "$name")
echo "Wrote $zip_file ($(du -h "$zip_file" | cut -f1))"
