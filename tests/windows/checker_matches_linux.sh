#!/usr/bin/env bash
# tessara-check.exe from the zip under Wine on the checker's table of broken worlds: each
# report line as the Linux checker prints it, paths with Windows separators.
# Usage: checker_matches_linux.sh ZIP LINUX_TESSARA_TESTS_REAL
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine_env.sh"
zip=$(realpath "$1")
tests=$(realpath "$2")
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
unpack_zip "$zip" "$work"
# One Wine server for the whole table, so each run of the checker starts in a moment. The
# test before may have just told its server to end; a wine started while that one is on its
# way out can fail, so it is ended and waited for first.
wineserver -k 2>/dev/null
wineserver -w
wineserver -p
TESSARA_CHECK_COMMAND="SDL_AUDIODRIVER=dummy wine \"$app/tessara-check.exe\"" \
  "$tests" --gtest_filter='Checker.TheCleanWorldsGiveNothing:Checker.EachFaultIsShownAtItsLine:Checker.WhatRunsAsMeantGivesNothing' \
  --gtest_brief=1
