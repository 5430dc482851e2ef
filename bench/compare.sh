#!/usr/bin/env bash
# Engine against plain SDL: frames per second of the whole frame node (BM_WorldFrame),
# of the same sprites drawn by plain SDL (BM_PlainSdl: queued only, finished with
# glFinish, and with one frame in flight as the engine's flip allows) and of SDL's own
# testsprite2, at 1024 x 768 for 1,000, 5,000 and 20,000
# sprites, under the offscreen video driver. Each count runs its four measurements one
# after the other, so a ratio compares figures taken seconds apart on the same load.
#
# Usage: bench/compare.sh [--quick] [BUILD_DIR]        (BUILD_DIR defaults to build/release)
#   --quick   testsprite2 runs 6 s per count instead of 16 s. The benchmarks keep the
#             3 s they set for themselves: their own minimum time outranks the
#             command-line flag, so there is nothing to shorten there.
# A BUILD_DIR without bench/bench_world_frame is configured (Release, Ninja) and the
# benchmark built; CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs. TESTSPRITE2 names
# another testsprite2 program.
# Exit status 0 with the table printed, 1 when the build or a run failed, 2 on bad usage.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
counts=(1000 5000 20000)
sprite_dir=/usr/libexec/installed-tests/SDL2
testsprite=${TESTSPRITE2:-$sprite_dir/testsprite2}

die() {
  echo "compare.sh: $*" >&2
  exit 1
}

# The last line a failed step wrote, for the one-line message.
last_line() {
  local line
  line=$(grep -v '^[[:space:]]*$' "$1" | tail -n1 || true)
  echo "${line:-(no output)}"
}

quick=0
build=
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    -h | --help)
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
      exit 0
      ;;
    -*)
      echo "usage: bench/compare.sh [--quick] [BUILD_DIR]" >&2
      exit 2
      ;;
    *)
      [[ -z $build ]] || { echo "usage: bench/compare.sh [--quick] [BUILD_DIR]" >&2; exit 2; }
      build=$arg
      ;;
  esac
done
# testsprite2 reports every 5 s, each figure over the last 5 s only, and nothing at
# exit: 16 s gives three windows, the first of which carries the start-up.
if ((quick)); then ts_seconds=6; else ts_seconds=16; fi
build=${build:-$here/build/release}
mkdir -p "$build"
build=$(cd "$build" && pwd)
bench=$build/bench/bench_world_frame

work=$(mktemp -d "${TMPDIR:-/tmp}/tessara-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [[ ! -x $bench ]]; then
  echo "compare.sh: no $bench, building it" >&2
  if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1 ||
      die "configuring $build failed: $(grep -m1 -i error "$work/build.log" || last_line "$work/build.log")"
  fi
  cmake --build "$build" --target bench_world_frame >>"$work/build.log" 2>&1 ||
    die "building bench_world_frame in $build failed: $(grep -m1 -E 'error|FAILED' "$work/build.log" || last_line "$work/build.log")"
  [[ -x $bench ]] || die "the build made no $bench (benchmarks off? TESSARA_BENCH=ON, TESSARA_SANITIZE=OFF)"
fi

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The benchmark's image files and anything a run leaves behind go to the temporary folder.
export TMPDIR=$work
cd "$work"

# One benchmark (name prefix, e.g. BM_PlainSdl/1000/0): prints its fps counter.
bench_fps() {
  local name=$1 out=$work/bench.json log=$work/bench.log
  rm -f "$out"
  "$bench" --benchmark_filter="^$name/" --benchmark_out="$out" --benchmark_out_format=json >"$log" 2>&1 ||
    die "$name failed (exit $?): $(last_line "$log")"
  python3 - "$out" "$name" <<'EOF' || exit 1
import json, sys
path, name = sys.argv[1], sys.argv[2]
try:
    runs = json.load(open(path)).get("benchmarks", [])
except (OSError, ValueError) as e:
    sys.exit(f"compare.sh: {name} wrote no readable results ({e})")
for run in runs:
    if run.get("error_occurred"):
        sys.exit(f"compare.sh: {name} failed: {run.get('error_message', 'error')}")
    if "fps" in run:
        print(f"{run['fps']:.6f}")
        sys.exit(0)
sys.exit(f"compare.sh: {name} ran no benchmark (filter matched nothing?)")
EOF
}

# testsprite2 with N sprites: prints its mean fps over the windows after the first
# (the only one, when there is just one), then the seconds it kept running after the
# interrupt. Under the offscreen driver its present does not wait for the drawing, so
# frames pile up and are drawn on the way out: that tail grows with the run, and its
# figure counts frames submitted, as the pipelined plain SDL column does.
testsprite_fps() {
  local n=$1 log=$work/testsprite.log rc=0 start end tail
  start=$EPOCHREALTIME
  timeout -k 120 -s INT "$ts_seconds" "$testsprite" --renderer opengl --geometry 1024x768 --blend blend "$n" \
    "$sprite_dir/icon.bmp" >"$log" 2>&1 || rc=$?
  end=$EPOCHREALTIME
  tail=$(awk -v s="$start" -v e="$end" -v t="$ts_seconds" 'BEGIN { d = e - s - t; printf "%.1f", d < 0 ? 0 : d }')
  # 124: stopped by the timeout's interrupt, which is how the run is meant to end.
  ((rc == 0 || rc == 124)) || die "testsprite2 with $n sprites failed (exit $rc): $(last_line "$log")"
  grep -oE '[0-9]+(\.[0-9]+)? frames per second' "$log" | awk -v tail="$tail" '
    { fps[NR] = $1 }
    END {
      if (NR == 0) exit 1
      if (NR == 1) { printf "%.6f %s\n", fps[1], tail; exit 0 }
      for (i = 2; i <= NR; ++i) sum += fps[i]
      printf "%.6f %s\n", sum / (NR - 1), tail
    }' || die "testsprite2 with $n sprites printed no frames per second: $(last_line "$log")"
}

have_testsprite=1
[[ -x $testsprite && -f $sprite_dir/icon.bmp ]] || have_testsprite=0

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
rows=()
drains=
for n in "${counts[@]}"; do
  echo "compare.sh: $n sprites..." >&2
  engine=$(bench_fps "BM_WorldFrame/$n")
  piped=$(bench_fps "BM_PlainSdl/$n/0")
  finished=$(bench_fps "BM_PlainSdl/$n/1")
  inflight=$(bench_fps "BM_PlainSdl/$n/2")
  if ((have_testsprite)); then
    ts=$(testsprite_fps "$n")
    read -r ts drain <<<"$ts"
    drains+="${drains:+, }$n: ${drain} s"
  else
    ts=n/a
  fi
  rows+=("$n $engine $piped $finished $inflight $ts")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
printf '%8s %9s %12s %12s %12s %12s %11s %11s %11s\n' sprites engine plain-queued plain-finish plain-1flight \
  testsprite2 eng/1flight eng/queued eng/testspr
for row in "${rows[@]}"; do
  read -r n engine piped finished inflight ts <<<"$row"
  awk -v n="$n" -v e="$engine" -v p="$piped" -v f="$finished" -v i="$inflight" -v t="$ts" 'BEGIN {
    ratio_t = (t == "n/a" || t + 0 == 0) ? "n/a" : sprintf("%.2f", e / t)
    ratio_p = (p + 0 == 0) ? "n/a" : sprintf("%.2f", e / p)
    ratio_i = (i + 0 == 0) ? "n/a" : sprintf("%.2f", e / i)
    shown_t = (t == "n/a") ? "n/a" : sprintf("%.1f", t)
    printf "%8d %9.1f %12.1f %12.1f %12.1f %12s %11s %11s %11s\n", n, e, p, f, i, shown_t, ratio_i, ratio_p, ratio_t
  }'
done
echo "plain-queued and testsprite2 count frames queued under the offscreen driver, not frames drawn;"
echo "plain-1flight draws as the engine does (one frame rasterised while the next is prepared)."
echo "fps at 1024x768, offscreen driver; load average (1/5/15 min) before: $load_before, after: $load_after; CPUs: $(nproc)"
if ((have_testsprite)); then
  echo "testsprite2 ran ${ts_seconds} s per count and kept drawing after the interrupt for ($drains)"
else
  echo "testsprite2 not found at $testsprite: apt install libsdl2-tests"
fi
