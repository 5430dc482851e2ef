#!/usr/bin/env bash
# Runs a cross-built test program under Wine, in the project's own Wine prefix, with the
# DLLs of the cross-built libraries beside it. Usage: run_in_wine.sh PROGRAM.exe ARGS...
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_env.sh"
wine "$@"
