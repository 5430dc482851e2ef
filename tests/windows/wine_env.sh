# Sourced by the Windows scripts: Wine in a prefix of its own outside the clone, made once,
# without the Mono and Gecko installers' prompts and without its debug chatter; and
# unpack_zip, which unpacks the zip into a folder whose path has a space and non-ASCII
# letters, as a Windows user's often has.
export WINEPREFIX=${TESSARA_WINEPREFIX:-${TESSARA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessara}/wine}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.tessara" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # A program that faults on purpose (the fault capture's tests) ends without Wine's
  # debugger and its page of backtrace.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.tessara"
fi

# unpack_zip ZIP FOLDER: sets $app to the unpacked program folder.
unpack_zip() {
  local dest="$2/Jörg's Welten"
  mkdir -p "$dest"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$1" "$dest"
  app=$(ls -d "$dest"/tessara-*-windows-x64)
}

# The Windows form of a path on this machine (Wine's drive Z: is the root).
winpath() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }
