#!/usr/bin/env bash
# Builds the whole program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs every test there.
# Any sanitizer report fails the test that produced it, and so this script.
# Usage: scripts/test-sanitize.sh [ctest arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-asan"
jobs=${MRX_JOBS:-$(nproc)}
compiler=${MRX_SANITIZE_CXX:-}

# Configured on every run, so that new test folders are picked up.
extra=()
[ -n "$compiler" ] && extra+=("-DCMAKE_CXX_COMPILER=$compiler")
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMRX_SANITIZE=ON -DMRX_BUILD_BENCH=OFF "${extra[@]}" >/dev/null ||
    { echo "Configuring the sanitizer build failed." >&2; exit 1; }
cmake --build "$build" -j"$jobs" || { echo "The sanitizer build failed." >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
# Leaks are checked; what Qt and fontconfig keep until exit is suppressed.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"

cd "$build"
if ! ctest --output-on-failure -j"$jobs" --timeout 600 "$@"; then
    echo "Sanitizer test run failed." >&2
    exit 1
fi
echo "Sanitizer test run passed."
