#!/usr/bin/env bash
# One entry point for people and CI:
#   tools/tessara.sh run   installs what is missing, builds the engine and runs the demo world
#   tools/tessara.sh test  installs what is missing, builds and runs every test, the
#                          Windows build's under Wine and the web page's in chromium included
#   tools/tessara.sh windows  cross-builds the Windows zip (build/windows/*.zip)
#   tools/tessara.sh web      builds the web page (build/web/index.html and what it loads)
# Safe to run again: packages already present are not touched and builds are incremental.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0
)
test_packages=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils python3 sox clang libclang-rt-14-dev
  clang-tidy clang-format)
# The Windows build: the cross compiler, what unpacks Debian's source packages, Wine to run
# it, and GoogleTest's sources to build for it.
windows_packages=(mingw-w64 dpkg-dev wine wine64 googletest xvfb xdotool x11-utils python3 fonts-dejavu-core
  cmake ninja-build ccache libgl1-mesa-dri)
# The web build: Debian's emscripten and the JavaScript parser its optimiser needs, what
# unpacks Debian's source packages, the font; chromium and a client of its DevTools
# protocol to test the page.
web_packages=(emscripten node-acorn dpkg-dev cmake ninja-build python3 fonts-dejavu-core)
web_test_packages=(chromium python3-websocket)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build folder, extra cmake options...
  local dir=$1
  shift
  # Configured every time (it takes a second), so changed options reach a folder that
  # was built before.
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Cross-builds for Windows into build/windows and packs the zip. The libraries are built
# once from Debian's sources into a cache outside the clone (tools/windows/libraries.sh).
# $1: a Linux build folder for the tests that compare with it, or "".
build_windows() {
  local prefix
  prefix=$(bash tools/windows/libraries.sh | tail -n 1)
  TESSARA_WINDOWS_PREFIX=$prefix build build/windows -DCMAKE_TOOLCHAIN_FILE="$here/tools/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTESSARA_BENCH=OFF -DTESSARA_WERROR=ON -DTESSARA_LINUX_BUILD="$1"
  cmake --build build/windows --target windows_zip
}

# Builds the web page into build/web. The libraries are built once from Debian's sources
# into a cache outside the clone (tools/web/libraries.sh).
build_web() {
  local prefix
  # Debian's acorn is where this node does not look by itself.
  export NODE_PATH=/usr/share/nodejs
  prefix=$(bash tools/web/libraries.sh | tail -n 1)
  emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DTESSARA_TESTS=OFF -DTESSARA_BENCH=OFF -DTESSARA_WERROR=ON >/dev/null
  cmake --build build/web -j "$jobs"
}

case "${1:-}" in
  run)
    install_missing "${packages[@]}"
    build build/release -DCMAKE_BUILD_TYPE=Release -DTESSARA_TESTS=OFF -DTESSARA_BENCH=OFF
    cd world
    exec ../build/release/tessara
    ;;
  windows)
    install_missing "${windows_packages[@]}"
    build_windows ""
    ;;
  web)
    install_missing "${web_packages[@]}"
    build_web
    echo "The page is in build/web: serve it with  python3 -m http.server -d build/web  and open http://localhost:8000/"
    ;;
  test)
    install_missing "${packages[@]}" "${test_packages[@]}"
    status=0
    build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARA_BENCH=ON -DTESSARA_WERROR=ON
    echo "== Tests =="
    ctest --test-dir build/test -j "$jobs" --output-on-failure || status=1
    echo "== Tests built with clang, under AddressSanitizer and UndefinedBehaviorSanitizer =="
    # A folder first configured with another compiler is started afresh.
    if [ -f build/asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build/asan/CMakeCache.txt; then
      rm -rf build/asan
    fi
    build build/asan -DCMAKE_BUILD_TYPE=Debug -DTESSARA_SANITIZE=ON -DTESSARA_BENCH=OFF -DTESSARA_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    # Leaks are checked, in the tests and in every run of the engine they start.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build/asan -j "$jobs" --output-on-failure || status=1
    echo "== The Windows build, under Wine =="
    install_missing "${windows_packages[@]}"
    { build_windows "$here/build/test" && ctest --test-dir build/windows --output-on-failure; } || status=1
    echo "== The web build, in chromium =="
    install_missing "${web_packages[@]}" "${web_test_packages[@]}"
    # Debian's python, which has the DevTools client.
    { build_web && /usr/bin/python3 tests/web/page_test.py build/web --desktop-capture build/test/tools/tessara-capture; } || status=1
    echo "== Fuzzing the readers briefly =="
    tools/fuzz.sh 10 || status=1
    echo "== clang-format (.clang-format) =="
    # The style is checked, not applied: a file that drifted is named, and
    # clang-format -i puts it right.
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror 2>build/clang-format.log ||
      { grep "warning:\|error:" build/clang-format.log | cut -d: -f1 | sort -u | sed 's/^/needs clang-format -i: /'; status=1; }
    echo "== clang-tidy (.clang-tidy) =="
    # The compile commands are gcc's: clang's -Wconversion would add sign changes, which the
    # clang build leaves out too.
    run-clang-tidy -p build/test -quiet -extra-arg=-Wno-sign-conversion \
      $(git ls-files 'platform/*.cpp' 'core/*.cpp' 'content/*.cpp' 'simulation/*.cpp' 'overlay/*.cpp' \
        'presentation/*.cpp' 'engine/*.cpp' 'editor/*.cpp' 'program/*.cpp' 'tools/*.cpp') >build/clang-tidy.log 2>&1 ||
      { grep -A3 "error:" build/clang-tidy.log; status=1; }
    exit $status
    ;;
  *)
    echo "usage: tools/tessara.sh run|test|windows|web" >&2
    exit 2
    ;;
esac
