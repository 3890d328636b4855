#!/usr/bin/env bash
# How soon after its minute a due item's program starts: kelvane (service mode) runs an item due every
# minute whose program notes when it started; the latency is that time minus the start of the minute.
# Each session starts kelvane at a random second of a minute (through libfaketime, clock at normal speed),
# so the phase of a timer that is not aligned to the clock is spread as it is in real life.
#
#   bench/start_latency.sh [BUILD_DIR] [SESSIONS] [MINUTES]      (defaults: build/release, 4, 2)
#
# Prints the median and the 99th percentile in seconds, with the timer aligned to :00, :10, :20 ... of
# each minute and, for comparison, with a free-running ten-second timer (KELVANE_UNALIGNED_DUE_TIMER=1).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$src/build/release}"
sessions="${2:-4}"
minutes="${3:-2}"
bin="$build/bin"
[ -x "$bin/kelvane" ] || { echo "no kelvane in $bin: build first (scripts/run or kelvane_build)" >&2; exit 1; }
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -f "$faketime_lib" ] || { echo "libfaketime is needed (package faketime)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen LC_ALL=C TZ=UTC
# A sanitizer build must accept libfaketime in front of it.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
export KELVANE_POWER_COMMAND=/bin/true KELVANE_PRINT_COMMAND=/bin/true
printf '#!/bin/sh\ndate +%%s.%%N >> "%s/starts.txt"\n' "$work" > "$work/note.sh"
chmod 700 "$work/note.sh"

measure() { # MODE: aligned | unaligned
    local mode="$1" s
    : > "$work/starts.txt"
    for ((s = 1; s <= sessions; s++)); do
        local app="$work/app-$mode-$s"
        "$bin/kelvanectl" init "$app" > /dev/null
        printf '[ITEM]\nTITLE=Every minute\nCOMMAND=%s\nWRK_DIR=%s\nTYP_SC=5\nTI_QTY=1\nTI_UNIT=1\nSC_BG_DT=2026-01-01 00:00\n' \
            "$work/note.sh" "$work" | "$app/kelvanectl" --user Administrator add - > /dev/null
        # Tomorrow at 10:00:00 plus a random number of seconds into the minute.
        local now target
        now=$(date +%s)
        target=$(( $(date -d "tomorrow 10:00" +%s) + RANDOM % 60 ))
        env LD_PRELOAD="$faketime_lib" FAKETIME="+$((target - now))s" \
            KELVANE_UNALIGNED_DUE_TIMER=$([ "$mode" = unaligned ] && echo 1 || echo 0) \
            "$app/kelvane" "/D:$app" /S:Y > "$work/kelvane-$mode-$s.log" 2>&1 &
        local pid=$!
        sleep $((minutes * 60 + 5))
        "$app/kelvanectl" post 2026 > /dev/null || true
        wait "$pid" || true
    done
    python3 - "$mode" "$work/starts.txt" <<'PY'
import math, sys
mode, path = sys.argv[1], sys.argv[2]
lat = sorted(t - math.floor(t / 60) * 60 for t in (float(l) for l in open(path) if l.strip()))
if not lat:
    sys.exit(f"{mode}: no program started")
def pct(p):
    return lat[min(len(lat) - 1, max(0, math.ceil(p / 100 * len(lat)) - 1))]
print(f"{mode:9}  runs {len(lat):3}  median {pct(50):6.2f} s  p99 {pct(99):6.2f} s  max {lat[-1]:6.2f} s")
PY
}

measure aligned
measure unaligned
