#!/usr/bin/env bash
# Soak: runs the demo world headless through tessara-capture for FRAMES frames, stepping
# to the next level every FRAMES/LOADS frames, and shows whether resident memory and the
# platform's live handles stay flat over LOADS level loads.
#
# Usage: bench/soak.sh [LOADS] [FRAMES]        (defaults 1000 and 100000)
# The capture tool is $TESSARA_CAPTURE, or else build/test/tools/tessara-capture; the
# script builds nothing (cmake --build build/test --target tessara-capture makes it).
#
# It prints RSS and the handle counts at the start and after every 100 level steps, then
# judges, after a warm-up of the first 100 steps (half the steps in a shorter run), while
# object slots left over from bigger levels fill up:
#   memory  flat when the peak RSS of the last 100 steps is within 5% of the peak of the
#           100 steps after the warm-up;
#   handles flat when every later visit to a level shows the same images, sprites,
#           sounds and textures as the first visit to that level after the warm-up.
# Exit status 0 when both are flat, 1 when not, 2 when the run could not be made.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
loads=${1:-1000}
frames=${2:-100000}
tolerance_pct=5
capture=${TESSARA_CAPTURE:-$here/build/test/tools/tessara-capture}

if ! [[ $loads =~ ^[0-9]+$ && $frames =~ ^[0-9]+$ ]] || ((loads < 1 || frames < loads)); then
  echo "usage: bench/soak.sh [LOADS] [FRAMES], with 1 <= LOADS <= FRAMES" >&2
  exit 2
fi
if [[ ! -x $capture ]]; then
  echo "soak: no capture tool at '$capture'; set TESSARA_CAPTURE or build it" >&2
  echo "      (cmake --build build/test --target tessara-capture)" >&2
  exit 2
fi
every=$((frames / loads))

work=$(mktemp -d "${TMPDIR:-/tmp}/tessara-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The engine writes its logs into the world folder: run a copy.
cp -r "$here/world" "$work/world"
report=$work/report.txt

echo "soak: $loads level steps, one every $every frames, $frames frames, capture tool $capture"
start=$(date +%s)
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$capture" "$work/world" --size 640x400 --seed 7 \
  --frames "$frames" --cycle-levels "$every" --soak-report "$report" --out "$work/out" --quiet || {
  echo "soak: the capture tool failed" >&2
  exit 2
}
seconds=$(($(date +%s) - start))
echo "soak: ${seconds} s, $((seconds * 1000000 / frames)) ms per 1000 frames"

# Report lines are key=value fields; load 1 is the start level, so steps = load - 1.
awk -v tol="$tolerance_pct" '
  {
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
    step = f["load"] - 1
    level[step] = f["level"]; rss[step] = f["rss_kb"]; frame[step] = f["frame"]
    h[step] = f["images"] " " f["sprites"] " " f["sounds"] " " f["textures"]
    last = step
  }
  function row(s,   c) {
    split(h[s], c, " ")
    printf "%6d %8d %6d %9d %7d %8d %7d %9d\n", s, frame[s], level[s], rss[s], c[1], c[2], c[3], c[4]
  }
  END {
    if (last < 1) { print "soak: no level step was reported"; exit 2 }
    printf "%6s %8s %6s %9s %7s %8s %7s %9s\n", "steps", "frame", "level", "rss_kb", "images", "sprites", "sounds", "textures"
    for (s = 0; s <= last; ++s) if (s % 100 == 0 || s == last) row(s)

    warm = last >= 200 ? 100 : int(last / 2)
    window = last - warm < 100 ? last - warm : 100
    for (s = warm + 1; s <= warm + window; ++s) if (rss[s] > base) base = rss[s]
    for (s = last - window + 1; s <= last; ++s) if (rss[s] > peak) peak = rss[s]
    growth = base > 0 ? (peak - base) * 100.0 / base : 0
    memory_flat = growth <= tol
    printf "\nmemory:  peak RSS %d KB in steps %d-%d, %d KB in steps %d-%d: %+.1f%% -> %s\n",
           base, warm + 1, warm + window, peak, last - window + 1, last, growth, memory_flat ? "flat" : "GROWS"

    names[1] = "images"; names[2] = "sprites"; names[3] = "sounds"; names[4] = "textures"
    handles_flat = 1
    for (s = warm + 1; s <= last; ++s) {
      l = level[s]
      if (!(l in first)) { first[l] = s; order[++levels] = l; continue }
      if (h[s] == h[first[l]]) continue
      handles_flat = 0
      later[l] = s
    }
    for (n = 1; n <= levels; ++n) {
      l = order[n]
      if (!(l in later)) continue
      split(h[first[l]], a, " "); split(h[later[l]], b, " ")
      for (k = 1; k <= 4; ++k) if (a[k] != b[k])
        printf "handles: level %s %s %d at step %d, %d at step %d (%+.0f per 100 steps)\n", l, names[k],
               a[k], first[l], b[k], later[l], (b[k] - a[k]) * 100.0 / (later[l] - first[l])
    }
    printf "handles: %s (each level against its first visit after step %d)\n",
           handles_flat ? "flat" : "GROW", warm
    exit (memory_flat && handles_flat) ? 0 : 1
  }' "$report"
