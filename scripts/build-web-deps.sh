#!/usr/bin/env bash
# Builds the libraries the browser build of Steplog links, as WebAssembly, from Debian's source
# packages, with Debian's Emscripten: zlib, libdeflate, libpng, libjpeg-turbo, FreeType, SDL2,
# SDL2_ttf, SDL2_image, fmt, utf8proc (Unicode case in place of ICU), OpenCV's core and
# imgproc, and for WebDAV backups expat (the folder listings) and libmd (SHA-256). Emscripten's own ports download their sources at build time and its cache is frozen,
# so none of them is used.
#
#   scripts/build-web-deps.sh [PREFIX]     (default: build-web/deps)
#
# Each library is built once: a stamp file in PREFIX/stamps names the source version it was built
# from, and a library whose stamp matches is skipped. Sources are unpacked in PREFIX/src.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
PREFIX=$(realpath -m "${1:-build-web/deps}")
SRC=$PREFIX/src
STAMPS=$PREFIX/stamps
JOBS=${STEPLOG_JOBS:-5}
mkdir -p "$PREFIX" "$SRC" "$STAMPS"

export NODE_PATH=/usr/share/nodejs  # Debian's acorn, for Emscripten's JS optimizer
export EM_FROZEN_CACHE=1

need() { command -v "$1" >/dev/null || { echo "build-web-deps: '$1' is missing; $2" >&2; exit 1; }; }
need emcc "apt-get install emscripten"
need dpkg-source "apt-get install dpkg-dev"
need cmake "apt-get install cmake"

# apt-get source needs the source lists: add deb-src beside each deb entry of Debian's own
# sources when none is configured yet.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    src_list=/etc/apt/sources.list.d/steplog-deb-src.sources
    echo "build-web-deps: adding source lists in $src_list"
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO=sudo
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src_list" >/dev/null
    $SUDO apt-get update -qq
fi

# The thread-enabled, exception-enabled flags every library and the app share (the app's
# workers are pthreads, so every object must be built with atomics and shared memory).
WEB_FLAGS="-O2 -pthread -fexceptions"
export CFLAGS="$WEB_FLAGS" CXXFLAGS="$WEB_FLAGS" LDFLAGS="-pthread"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig
unset PKG_CONFIG_PATH

# fetch PACKAGE -> prints the unpacked source folder
fetch() {
    local pkg=$1 version dir
    version=$(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V | tail -1)
    [ -n "$version" ] || { echo "build-web-deps: no source package $pkg" >&2; exit 1; }
    dir=$(find "$SRC" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
    if [ -z "$dir" ] || [ ! -f "$dir/.steplog-$version" ]; then
        rm -rf "${SRC:?}/$pkg"-* "$SRC/$pkg"_*
        (cd "$SRC" && apt-get source -qq --only-source "$pkg=$version" >&2)
        dir=$(find "$SRC" -maxdepth 1 -type d -name "$pkg-[0-9]*" | head -1)
        touch "$dir/.steplog-$version"
    fi
    echo "$dir"
}

# built NAME VERSION: true when NAME was built from VERSION already
built() { [ -f "$STAMPS/$1" ] && [ "$(cat "$STAMPS/$1")" = "$2" ]; }
stamp() { echo "$2" >"$STAMPS/$1"; }

# cmake_lib NAME SOURCE_DIR [CMAKE ARGS...]
cmake_lib() {
    local name=$1 dir=$2
    shift 2
    local b=$PREFIX/build/$name
    rm -rf "$b"
    emcmake cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$PREFIX/build/$name.log" 2>&1 ||
        { tail -30 "$PREFIX/build/$name.log"; exit 1; }
    ninja -C "$b" -j"$JOBS" install >>"$PREFIX/build/$name.log" 2>&1 || { tail -30 "$PREFIX/build/$name.log"; exit 1; }
}

lib() {  # lib NAME PACKAGE BUILD_FUNCTION
    local name=$1 pkg=$2 fn=$3 dir version
    dir=$(fetch "$pkg")
    version=$(cd "$dir" && ls -a | sed -n 's/^\.steplog-//p')
    if built "$name" "$version"; then
        echo "build-web-deps: $name $version (cached)"
        return
    fi
    local t0=$SECONDS
    echo "build-web-deps: $name $version ..."
    "$fn" "$dir"
    stamp "$name" "$version"
    echo "build-web-deps: $name built in $((SECONDS - t0)) s"
}
mkdir -p "$PREFIX/build"

b_zlib() {
    local b=$PREFIX/build/zlib
    rm -rf "$b" && cp -r "$1" "$b"
    (cd "$b" && emconfigure ./configure --static --prefix="$PREFIX" >"$PREFIX/build/zlib.log" 2>&1 &&
        emmake make -j"$JOBS" install >>"$PREFIX/build/zlib.log" 2>&1) || { tail -30 "$PREFIX/build/zlib.log"; exit 1; }
}
b_deflate() {
    # 1.14 builds with its own Makefile; only the static library is wanted.
    local b=$PREFIX/build/libdeflate
    rm -rf "$b" && cp -r "$1" "$b"
    (cd "$b" && emmake make -j"$JOBS" libdeflate.a CC=emcc AR=emar CFLAGS="$CFLAGS" >"$PREFIX/build/libdeflate.log" 2>&1) ||
        { tail -30 "$PREFIX/build/libdeflate.log"; exit 1; }
    install -D -m644 "$b/libdeflate.a" "$PREFIX/lib/libdeflate.a"
    install -D -m644 "$b/libdeflate.h" "$PREFIX/include/libdeflate.h"
    mkdir -p "$PREFIX/lib/pkgconfig"
    printf 'prefix=%s\nName: libdeflate\nDescription: fast DEFLATE\nVersion: 1.14\nLibs: -L${prefix}/lib -ldeflate\nCflags: -I${prefix}/include\n' \
        "$PREFIX" >"$PREFIX/lib/pkgconfig/libdeflate.pc"
}
b_png() {
    cmake_lib libpng "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_ROOT="$PREFIX" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}
b_jpeg() {
    cmake_lib libjpeg-turbo "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4  # wasm32; the size probe misreads
}
b_freetype() {
    cmake_lib freetype "$1" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
        -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$PREFIX/include" -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" \
        -DPNG_PNG_INCLUDE_DIR="$PREFIX/include"
}
b_sdl2() {
    cmake_lib sdl2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON
}
b_sdl2_ttf() {
    cmake_lib sdl2_ttf "$1" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
        -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
}
b_sdl2_image() {
    cmake_lib sdl2_image "$1" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
        -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
        -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
        -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_INSTALL=ON
}
b_fmt() {
    cmake_lib fmt "$1" -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON
}
b_utf8proc() {
    cmake_lib utf8proc "$1" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF
}
b_expat() {
    # Debian's security patches test XML_DTD and XML_GE as numbers, which 2.5.0's CMake build
    # defines empty or not at all; the listings need neither, but the parser's code does.
    local b=$PREFIX/build/expat
    rm -rf "$b"
    CFLAGS="$CFLAGS -DXML_GE=1" emcmake cmake -S "$1/expat" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON \
        >"$PREFIX/build/expat.log" 2>&1 || { tail -30 "$PREFIX/build/expat.log"; exit 1; }
    sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$b/expat_config.h"
    ninja -C "$b" -j"$JOBS" install >>"$PREFIX/build/expat.log" 2>&1 || { tail -30 "$PREFIX/build/expat.log"; exit 1; }
}
b_md() {
    # A copy with its time stamps, or make would regenerate the configure script.
    local b=$PREFIX/build/libmd
    rm -rf "$b" && cp -a "$1" "$b"
    (cd "$b" && emconfigure ./configure --host=wasm32-unknown-linux --disable-shared --enable-static \
        --prefix="$PREFIX" >"$PREFIX/build/libmd.log" 2>&1 &&
        emmake make -j"$JOBS" install >>"$PREFIX/build/libmd.log" 2>&1) || { tail -30 "$PREFIX/build/libmd.log"; exit 1; }
}
b_opencv() {
    # What the app calls: core and imgproc, and videoio without any backend (the browser has no
    # V4L2: the desktop camera code builds and finds no camera). No third-party codecs, no threads
    # framework of its own (the app's scaler has its own threads).
    cmake_lib opencv "$1" -DBUILD_LIST=core,imgproc,imgcodecs,videoio -DVIDEOIO_ENABLE_PLUGINS=OFF -DWITH_V4L=OFF -DWITH_1394=OFF -DWITH_AVFOUNDATION=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF \
        -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_opencv_apps=OFF \
        -DBUILD_opencv_python3=OFF -DBUILD_opencv_java=OFF -DBUILD_JAVA=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF \
        -DWITH_OPENCL=OFF -DWITH_PTHREADS_PF=OFF -DCV_ENABLE_INTRINSICS=OFF -DWITH_EIGEN=OFF \
        -DWITH_LAPACK=OFF -DWITH_PROTOBUF=OFF -DWITH_JPEG=OFF -DWITH_PNG=OFF -DWITH_TIFF=OFF \
        -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF -DWITH_FFMPEG=OFF \
        -DWITH_GSTREAMER=OFF -DWITH_V4L=OFF -DWITH_GTK=OFF -DWITH_QT=OFF -DWITH_VTK=OFF \
        -DWITH_ADE=OFF -DWITH_QUIRC=OFF -DBUILD_ZLIB=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$PREFIX/include" -DOPENCV_GENERATE_PKGCONFIG=OFF -DCPU_BASELINE="" \
        -DCPU_DISPATCH="" -DENABLE_PIC=FALSE -DOPENCV_SKIP_PYTHON_LOADER=ON
}

t_all=$SECONDS
lib zlib zlib b_zlib
lib libdeflate libdeflate b_deflate
lib libpng libpng1.6 b_png
lib libjpeg-turbo libjpeg-turbo b_jpeg
lib freetype freetype b_freetype
lib sdl2 libsdl2 b_sdl2
lib sdl2_ttf libsdl2-ttf b_sdl2_ttf
lib sdl2_image libsdl2-image b_sdl2_image
lib fmt fmtlib b_fmt
lib utf8proc utf8proc b_utf8proc
lib opencv opencv b_opencv
lib expat expat b_expat
lib libmd libmd b_md
# SDL2_ttf's and SDL2_image's CMake builds install no pkg-config files; the app finds them by those.
for pc in "SDL2_ttf:SDL2_ttf:freetype2" "SDL2_image:SDL2_image:libpng libjpeg"; do
    IFS=: read -r name lib requires <<<"$pc"
    printf 'prefix=%s\nName: %s\nDescription: %s for SDL2\nVersion: 2\nRequires: sdl2\nRequires.private: %s\nLibs: -L${prefix}/lib -l%s\nCflags: -I${prefix}/include/SDL2\n' \
        "$PREFIX" "$name" "$name" "$requires" "$lib" >"$PREFIX/lib/pkgconfig/$name.pc"
done
echo "build-web-deps: all libraries in $PREFIX ($((SECONDS - t_all)) s)"
