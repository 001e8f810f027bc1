#!/usr/bin/env bash
# A long run of every fuzz target (30 minutes each by default, all at once).
# The corpus in fuzz-out/ grows from run to run; record the results in
# docs/robustness.md.
# Usage: scripts/fuzz-long.sh [seconds] [target...]
seconds=${1:-1800}
[ $# -gt 0 ] && shift
exec "$(dirname "$0")/fuzz-run.sh" "$seconds" "$@"
