#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and the libraries behind them (zlib,
# libpng, libjpeg-turbo, libtiff, libogg, libvorbis, FreeType) for x86_64-w64-mingw32,
# from Debian's own source packages, with Debian's patches applied, once, into a cache
# outside the clone (tools/cross/debian_sources.sh).
#
# Prints the prefix (include/, lib/, bin/ with the DLLs) as its last line.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
system=windows
recipe=$here/libraries.sh
toolchain=$here/mingw-w64.cmake
compiler_version="x86_64-w64-mingw32-gcc-posix --version"
packages=(zlib libpng1.6 libjpeg-turbo tiff libogg libvorbis freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)
source "$here/../cross/debian_sources.sh"
export TESSARA_WINDOWS_PREFIX=$prefix
cross=x86_64-w64-mingw32

# zlib: its build makes a DLL beside the static library whatever it is told, and the
# source package leaves out the makefile for Windows, so its sources are compiled here into
# the one static library the others look for.
src=$(unpack zlib)
(cd "$src" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil; do $cross-gcc-posix -O2 -c "$c.c" -o "$c.o"; done &&
  $cross-ar rcs libz.a ./*.o) >&2
install -D -m644 "$src/libz.a" "$prefix/lib/libz.a"
install -D -m644 -t "$prefix/include" "$src/zlib.h" "$src/zconf.h"

cmake_build "$(unpack libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix"
# The SIMD parts need nasm; the plain C decoder gives the same pixels.
cmake_build "$(unpack libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
cmake_build "$(unpack tiff)" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
  -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON
cmake_build "$(unpack libogg)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$(unpack libvorbis)" -DBUILD_TESTING=OFF
cmake_build "$(unpack freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON

# What CMake links every DLL with on Windows; a static library that needs another (the
# Vorbis file reader needs Vorbis and Ogg) is named before these.
windows_libraries="-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32"

# SDL and its satellites are DLLs, as SDL means to be shipped; each takes its codecs in.
cmake_build "$(unpack libsdl2)" -DBUILD_SHARED_LIBS=ON -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
cmake_build "$(unpack libsdl2-image)" -DBUILD_SHARED_LIBS=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_TIF=ON -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
cmake_build "$(unpack libsdl2-mixer)" -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF \
  -DCMAKE_SHARED_LINKER_FLAGS="-L$prefix/lib" -DCMAKE_C_STANDARD_LIBRARIES="-lvorbis -logg $windows_libraries"
cmake_build "$(unpack libsdl2-ttf)" -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF

finish
