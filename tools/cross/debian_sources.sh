# Sourced by the libraries scripts of the other systems (tools/windows, tools/web): the
# Debian source packages they build from, fetched with apt-get source through an apt
# configuration of this project's own (the machine's package lists are never touched), and
# a cache outside the clone, in a folder named after what went into it (the recipe, this
# file, the compiler's version, the source packages' versions): a second run finds it and
# takes a second; a change to any of them builds afresh beside the old one.
#
# The recipe sets before sourcing: system (cache folder name), packages (source package
# names), compiler_version (a command printing the compiler's version), recipe (its own
# path). Afterwards $prefix is where to install, and, unless that is complete already
# (then the recipe has printed it and ended), $work holds the unpacked sources of each
# package through `unpack PACKAGE`, and cmake_build SOURCE OPTIONS... builds one.

cache=${TESSARA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessara}/$system
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$cache"

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/src"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src http://deb.debian.org/debian $codename main" >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root -qq)

# The versions are asked of the package lists, read again at most once a day, so the cache
# key follows Debian's security updates without fetching anything when nothing changed.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
  apt-get "${apt_options[@]}" update >&2
fi
versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache "${apt_options[@]}" showsrc "$p" | awk '/^Version:/ {print $2}' | sort -V | tail -1)
  [ -n "$v" ] || { echo "no Debian source package $p" >&2; exit 1; }
  versions+="$p=$v "
done
key=$( (echo "$versions"; cat "$recipe" "${BASH_SOURCE[0]}"; $compiler_version) | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "Building the $system libraries from Debian's sources into $prefix (once)" >&2
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
(cd "$apt_dir/src" && for p in "${packages[@]}"; do
  v=$(echo "$versions" | tr ' ' '\n' | sed -n "s/^$p=//p")
  ls "${p}_${v#*:}.dsc" >/dev/null 2>&1 || apt-get "${apt_options[@]}" source --download-only "$p=$v" >&2
done)

unpack() {  # package -> folder of its unpacked sources
  local p=$1 v dsc
  v=$(echo "$versions" | tr ' ' '\n' | sed -n "s/^$p=//p")
  dsc=$apt_dir/src/${p}_${v#*:}.dsc
  (cd "$work" && dpkg-source --no-check -x "$dsc" "$p" >/dev/null)
  echo "$work/$p"
}

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=

# Configures, builds and installs one library with CMake for the system; static unless
# the options say otherwise. $cmake_wrapper (emcmake for the web) runs the configure.
cmake_build() {  # source folder, options...
  local src=$1
  shift
  ${cmake_wrapper:-} cmake -S "$src" -B "$src/build-$system" -G Ninja ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "$@" >&2
  cmake --build "$src/build-$system" -j "$jobs" >&2
  cmake --install "$src/build-$system" >&2
}

# Marks the prefix complete and drops the sources; prints the prefix.
finish() {
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}
