#!/usr/bin/env bash
# A short run of every fuzz target (60 seconds each, all at once), part of
# the test command. MRX_FUZZ_SECONDS changes the time.
# Usage: scripts/fuzz-short.sh [target...]
exec "$(dirname "$0")/fuzz-run.sh" "${MRX_FUZZ_SECONDS:-60}" "$@"
