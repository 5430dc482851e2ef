#!/usr/bin/env bash
# Fuzzes the readers of author-written files (fuzz/), each target for SECONDS.
#   tools/fuzz.sh [SECONDS_PER_TARGET]     every target, default 20 seconds each
#   tools/fuzz.sh TARGET [SECONDS]         one target
# Builds build/fuzz with clang, seeds each target's corpus from the demo world, and
# prints one line per target. Exits non-zero when a target finds a crash, a leak, a
# timeout or runs out of memory; the input that did it is under build/fuzz/findings/.
# FUZZ_JOBS sets the build's parallel jobs (default 2).
set -euo pipefail

all=(fuzz_configuration fuzz_codecs fuzz_system_texts fuzz_descriptor fuzz_level_file fuzz_lines_and_paths
    fuzz_level_text fuzz_image_decode fuzz_sound_decode)
targets=("${all[@]}")
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
    if ! printf '%s\n' "${all[@]}" | grep -qx -- "$1"; then
        echo "usage: $0 [TARGET] [SECONDS]    targets: ${all[*]}" >&2
        exit 2
    fi
    targets=("$1")
    shift
fi
seconds="${1:-20}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [TARGET] [SECONDS]    targets: ${all[*]}" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
world="$root/world"
mkdir -p "$build"

# Configuring again is cheap and picks up new files; only the fuzz targets and the
# libraries they link are built.
started=$(date +%s)
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTESSARA_FUZZ=ON -DTESSARA_TESTS=OFF -DTESSARA_BENCH=OFF >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    echo "fuzz: configure failed" >&2
    exit 1
fi
if ! cmake --build "$build" -j "${FUZZ_JOBS:-2}" --target tessara_fuzz >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log" >&2
    echo "fuzz: build failed (whole log: $build/build.log)" >&2
    exit 1
fi
echo "fuzz: built in $(($(date +%s) - started)) s"

# The demo world's files that each target reads, as its seeds.
seeds() {
    case "$1" in
        fuzz_configuration) echo "$world/CORE/ini.crc" ;;
        fuzz_codecs) echo "$world/CORE/codecs.crc" ;;
        fuzz_system_texts) echo "$world/CORE/systext.crc" ;;
        fuzz_descriptor) echo "$world"/GFX/*.dll ;;
        fuzz_level_file | fuzz_level_text) echo "$world"/LEVELS/*.dll ;;
        fuzz_lines_and_paths) echo "$world"/CORE/*.crc "$world/LEVELS/LVL1000.dll" ;;
        # A few small images and sounds; the decoders find the other formats' headers.
        fuzz_image_decode) ls -S "$world"/GFX/*.png | tail -n 4 ;;
        fuzz_sound_decode) ls -S "$world"/SOUND/*.ogg | tail -n 3 ;;
    esac
}

# The leak check stays on (libFuzzer's default); UBSan's reports come with a stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    scratch="$build/run/$target"  # the working folder: relative paths in an input land here
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$scratch" "$(dirname "$log")"
    # shellcheck disable=SC2046
    cp $(seeds "$target") "$corpus/"
    # Inputs that once found a fault stay in the repository and run every time.
    [ -d "$root/fuzz/corpus/$target" ] && cp "$root/fuzz/corpus/$target"/* "$corpus/"
    before=$(ls -A "$findings")

    # Stacks recorded in full where a library's known leak must be told from ours.
    unwind=""
    case "$target" in fuzz_image_decode | fuzz_sound_decode) unwind=":fast_unwind_on_malloc=0" ;; esac
    rc=0
    (cd "$scratch" && ASAN_OPTIONS="$ASAN_OPTIONS$unwind" "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus") >"$log" 2>&1 || rc=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d "#")
    found=$(comm -13 <(echo "$before") <(ls -A "$findings") | sed "s|^|$findings/|" | tr '\n' ' ')
    if [ "$rc" -eq 0 ] && [ -z "$found" ]; then
        printf '%-22s %10s runs  ok\n' "$target" "${runs:-?}"
    else
        failed=1
        what=$(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer): [^ ]+|runtime error: .*|deadly signal' "$log" || true)
        [ -n "$what" ] || what="exit $rc"
        printf '%-22s %10s runs  FOUND %s\n' "$target" "${runs:-?}" "$what"
        printf '%-22s input %s log %s\n' "" "${found:-none}" "$log"
    fi
done
exit "$failed"
