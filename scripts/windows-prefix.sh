#!/usr/bin/env bash
# Builds the MinGW-w64 prefix for the Windows build from Debian 12's own source packages, for anyone
# without the ready archive (../shared/windows/mingw-prefix.tar.xz). The archive was made by this
# same recipe. About an hour on 2 cores, nearly all of it Qt. Needs root or sudo for apt-get.
#
#   Qt 6.4.2 (Core, Gui, Widgets, Sql with its SQLite driver; windows, offscreen and minimal platform
#   plugins; Fusion, Windows and WindowsVista styles), shared, with SQLite 3.40.1 static beneath the Sql
#   driver; yaml-cpp 0.7, fmt 9.1, GoogleTest 1.12, zlib 1.2.13 and libxlsxwriter 1.1.4 (with its
#   bundled minizip), static; the licence texts of zlib, libxlsxwriter and SQLite in share/licenses/.
#
# Usage: scripts/windows-prefix.sh [ARCHIVE.tar.xz]
# The prefix lands in build-win-prefix/built/mingw-prefix, where scripts/windows-prefix-cache.sh
# finds it when there is no archive; with ARCHIVE it is also packed into that file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix="$root/build-win-prefix/built/mingw-prefix"
work="$root/build-win-prefix/work"
archive=${1:-}
[ -z "$archive" ] || archive=$(realpath -m "$archive")
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

need=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools cmake ninja-build
      qt6-base-dev qt6-base-dev-tools libgtest-dev dpkg-dev xz-utils tcl)
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
# Source packages need a deb-src entry for the Debian mirror apt already uses.
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    uri=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources | grep -v security | head -n 1 | awk '{print $2}')
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uri" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/mingw-prefix-src.sources >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq
fi
rm -rf "$work" "$prefix"
mkdir -p "$work" && cd "$work"
apt-get source --download-only qt6-base yaml-cpp fmtlib zlib libxlsxwriter sqlite3 >/dev/null
tar xf qt6-base_6.4.2+dfsg.orig.tar.xz
tar xf yaml-cpp_0.7.0+dfsg.orig.tar.xz
tar xf fmtlib_9.1.0+ds1.orig.tar.gz
tar xf zlib_1.2.13.dfsg.orig.tar.bz2
tar xf libxlsxwriter_1.1.4.orig.tar.gz
tar xf sqlite3_3.40.1.orig.tar.xz

cat >mingw.cmake <<TC
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TC
tc="-DCMAKE_TOOLCHAIN_FILE=$work/mingw.cmake"

# SQLite, static, beneath Qt's SQLite driver: Debian's source strips the copy bundled with Qt, so the
# amalgamation is made from Debian's sqlite3 source with the host's tclsh, then cross-compiled.
mkdir -p sqlite-amal && (cd sqlite-amal && ../sqlite3-3.40.1/configure >/dev/null && make sqlite3.c >/dev/null)
mkdir -p "$prefix/lib" "$prefix/include"
x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 \
    -DSQLITE_ENABLE_JSON1 -DSQLITE_ENABLE_RTREE -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite-amal/sqlite3.c -o sqlite-amal/sqlite3.o
x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" sqlite-amal/sqlite3.o
cp sqlite-amal/sqlite3.h sqlite3-3.40.1/src/sqlite3ext.h "$prefix/include/"

# Qt 6.4.2 compiles the Windows plugin's dynamic-OpenGL branch even when OpenGL is off; keep it out.
sed -i 's/QT_CONFIG(dynamicgl)/(QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl))/' \
    qtbase-everywhere-src-6.4.2/src/plugins/platforms/windows/qwindowswindow.cpp
# Qt's host tools (moc, rcc, uic) are Debian's own qt6-base-dev-tools of the same version. Tablet
# events are off: Debian's source package leaves out the Wintab header the Windows plugin needs.
cmake -S qtbase-everywhere-src-6.4.2 -B qt-build -G Ninja "$tc" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
    -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.a" -DFEATURE_sql_psql=OFF \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
    -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_testlib=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_tabletevent=OFF >qt-configure.log
cmake --build qt-build --parallel "$(nproc)" >qt-build.log
cmake --install qt-build >/dev/null

cmake -S yaml-cpp-yaml-cpp-0.7.0 -B yaml-build -G Ninja "$tc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
    -DYAML_BUILD_SHARED_LIBS=OFF >/dev/null
cmake --build yaml-build >/dev/null && cmake --install yaml-build >/dev/null
cmake -S fmtlib-9.1.0+ds1 -B fmt-build -G Ninja "$tc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DFMT_TEST=OFF -DFMT_DOC=OFF >/dev/null
cmake --build fmt-build >/dev/null && cmake --install fmt-build >/dev/null
cmake -S /usr/src/googletest -B gtest-build -G Ninja "$tc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build gtest-build >/dev/null && cmake --install gtest-build >/dev/null
# zlib, static, as lib/libz.a with its two headers (Qt keeps its own bundled copy inside its DLLs).
cmake -S zlib-1.2.13.dfsg -B zlib-build -G Ninja "$tc" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build zlib-build --target zlibstatic >/dev/null
cp zlib-build/libzlibstatic.a "$prefix/lib/libz.a"
cp zlib-1.2.13.dfsg/zlib.h zlib-build/zconf.h "$prefix/include/"
# libxlsxwriter, static, with its bundled minizip, against that zlib.
cmake -S libxlsxwriter-RELEASE_1.1.4 -B xlsx-build -G Ninja "$tc" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" >/dev/null
cmake --build xlsx-build >/dev/null && cmake --install xlsx-build >/dev/null
sed -i 's|^prefix=.*|prefix=${pcfiledir}/../..|' "$prefix/lib/pkgconfig/xlsxwriter.pc" # relocatable
# The licence texts of the static parts that end up inside a program (the package ships them).
mkdir -p "$prefix/share/licenses/zlib" "$prefix/share/licenses/libxlsxwriter" "$prefix/share/licenses/sqlite"
cp zlib-1.2.13.dfsg/LICENSE "$prefix/share/licenses/zlib/LICENSE"
cp libxlsxwriter-RELEASE_1.1.4/License.txt "$prefix/share/licenses/libxlsxwriter/License.txt"
cp sqlite3-3.40.1/LICENSE.md "$prefix/share/licenses/sqlite/LICENSE.md" # public domain dedication

# The toolchain file for users of the prefix: relocatable (the prefix is where this file lies), and it
# names the host Qt tools, so a project needs only -DCMAKE_TOOLCHAIN_FILE=PREFIX/mingw-toolchain.cmake.
cat >"$prefix/mingw-toolchain.cmake" <<'TC'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
get_filename_component(MINGW_PREFIX "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${MINGW_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "Qt host tools (Debian's qt6-base-dev-tools)")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
TC

if [ -n "$archive" ]; then
    tar -C "$(dirname "$prefix")" -cJf "$archive" "$(basename "$prefix")"
fi
rm -rf "$work"
echo "prefix ready: $prefix"
