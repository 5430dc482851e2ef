#!/usr/bin/env bash
# Builds SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and the libraries behind them (zlib with
# its minizip, libpng, libjpeg-turbo, libtiff, libogg, libvorbis, FreeType) for WebAssembly with Debian's
# emscripten, from Debian's own source packages, with Debian's patches applied, once,
# into a cache outside the clone (tools/cross/debian_sources.sh). Nothing comes from the
# compiler's own ports.
#
# Prints the prefix (include/, lib/) as its last line.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
system=web
recipe=$here/libraries.sh
compiler_version="emcc --version"
cmake_wrapper=emcmake
# Debian's acorn, which the compiler's JavaScript optimiser needs, is where this node does
# not look by itself.
export NODE_PATH=/usr/share/nodejs
packages=(zlib libpng1.6 libjpeg-turbo tiff libogg libvorbis freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)
source "$here/../cross/debian_sources.sh"

# zlib: compiled here into the one static library the others look for (its own build
# makes a shared library beside it).
src=$(unpack zlib)
(cd "$src" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil; do emcc -O2 -DHAVE_UNISTD_H -c "$c.c" -o "$c.o" || exit 1; done && emar rcs libz.a ./*.o) >&2
install -D -m644 "$src/libz.a" "$prefix/lib/libz.a"
install -D -m644 -t "$prefix/include" "$src/zlib.h" "$src/zconf.h"
# minizip, zlib's own zip reader, from the same sources: the page unpacks a world's zip
# with it. Its 32-bit file calls are the ones the browser's file system has.
(cd "$src/contrib/minizip" && for c in unzip ioapi; do emcc -O2 -DHAVE_UNISTD_H -DUSE_FILE32API -DNOCRYPT -I../.. -c "$c.c" -o "$c.o" || exit 1; done \
  && emar rcs libminizip.a unzip.o ioapi.o) >&2
install -D -m644 "$src/contrib/minizip/libminizip.a" "$prefix/lib/libminizip.a"
install -D -m644 -t "$prefix/include/minizip" "$src/contrib/minizip/unzip.h" "$src/contrib/minizip/ioapi.h"

# The probes that run a test program (CMake's type sizes among them) run it in node. Not
# as emcmake would (with a flag this node no longer takes), and without node's own fetch,
# which the compiler's output would use to load its .wasm by a file path, and fail.
find_prefix=(-DCMAKE_FIND_ROOT_PATH="$prefix" -DZLIB_ROOT="$prefix"
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch")
cmake_build "$(unpack libpng1.6)" "${find_prefix[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF
cmake_build "$(unpack libjpeg-turbo)" "${find_prefix[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF
cmake_build "$(unpack tiff)" "${find_prefix[@]}" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
  -Dcxx=OFF -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg=ON -Dzlib=ON
cmake_build "$(unpack libogg)" "${find_prefix[@]}" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$(unpack libvorbis)" "${find_prefix[@]}" -DBUILD_TESTING=OFF
# FreeType reads gzip-compressed fonts with the zlib above: without it, it would carry a
# copy of its own whose names clash with zlib's in one static program.
cmake_build "$(unpack freetype)" "${find_prefix[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
cmake_build "$(unpack libsdl2)" "${find_prefix[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_build "$(unpack libsdl2-image)" "${find_prefix[@]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_TIF=ON \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
cmake_build "$(unpack libsdl2-mixer)" "${find_prefix[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF
cmake_build "$(unpack libsdl2-ttf)" "${find_prefix[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF

finish
