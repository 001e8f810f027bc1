#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang++ with ASan and UBSan) in
# build-fuzz/ and runs each one for a given time, all at once. First every
# saved fault input in fuzz/regressions/<target>/ is run again; then each
# target fuzzes from its seeds in fuzz/corpus/<target>/ and its own growing
# corpus in fuzz-out/<target>/corpus/. A crash, hang, leak or sanitizer
# report fails the run, with the input saved in fuzz-out/<target>/crashes/.
# Usage: scripts/fuzz-run.sh SECONDS [target...]   (MRX_FUZZ_BUILD: another build folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?seconds per target}
shift
targets=("$@")
build=${MRX_FUZZ_BUILD:-$top/build-fuzz}
out="$top/fuzz-out"
jobs=${MRX_JOBS:-$(nproc)}

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${MRX_FUZZ_CXX:-clang++}" \
        >/dev/null || { echo "Configuring the fuzz targets failed." >&2; exit 1; }
fi
cmake --build "$build" -j"$jobs" >/dev/null || {
    cmake --build "$build" -j1 2>&1 | tail -30 >&2
    echo "Building the fuzz targets failed." >&2
    exit 1
}

# Every target fuzz/CMakeLists.txt declares, unless some are named.
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < "$build/fuzz-targets.txt"

export QT_QPA_PLATFORM=offscreen
# Print files the inputs make stay in the run's own folder, emptied each run.
export TMPDIR="$out/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
# Leak checks after single inputs cost most of the time (Qt's heap is large
# and its caches grow per input): off unless MRX_FUZZ_LEAKS=1. The
# sanitizer test build checks for leaks.
leaks=${MRX_FUZZ_LEAKS:-0}
# A smaller quarantine keeps freed memory in the cache: with the default
# every input pays for fresh pages. Use after free is still caught within it.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=$leaks:quarantine_size_mb=16"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=0
for t in "${targets[@]}"; do
    regressions="$top/fuzz/regressions/$t"
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        if ! "$build/fuzz_$t" "$regressions"/* >"$out-regressions-$t.log" 2>&1; then
            echo "fuzz_$t fails on a saved regression input:" >&2
            tail -40 "$out-regressions-$t.log" >&2
            failed=1
        fi
        rm -f "$out-regressions-$t.log"
    fi
done
[ $failed -eq 0 ] || exit 1

# -reload=0: each target is the only writer of its corpus folder, so the
# rereading libFuzzer does every second (a stat of every file, and a read
# of the inputs it saved itself) finds nothing new.
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$out/$t/corpus" "$out/$t/crashes"
    seeds=()
    [ -d "$top/fuzz/corpus/$t" ] && seeds=("$top/fuzz/corpus/$t")
    "$build/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -detect_leaks="$leaks" \
        -max_len=8192 -reload=0 -print_final_stats=1 -artifact_prefix="$out/$t/crashes/" \
        "$out/$t/corpus" "${seeds[@]}" >"$out/$t/last-run.log" 2>&1 &
    pids+=($!)
done
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        summary=$(grep -E '^#[0-9]+.*DONE' "$out/$t/last-run.log" | tail -1 || true)
        echo "fuzz_$t: ${seconds}s clean. ${summary}"
    else
        echo "fuzz_$t FAILED; log: $out/$t/last-run.log; inputs: $out/$t/crashes/" >&2
        grep -v 'This plugin does not support' "$out/$t/last-run.log" |
            grep -E -A25 'ERROR|invariant broken|runtime error|Sanitizer|timeout|out-of-memory' |
            head -60 >&2 || true
        failed=1
    fi
done
exit $failed
