#!/bin/sh
# Compares the AIS decoding speed of this program (bench_ais, Release build) with libais (Debian
# python3-ais) and gpsdecode (Debian gpsd-clients) on the same data: the AIVDM sentences of the gpsd
# sample log repeated. Installs the two packages with apt-get when they are missing. Never run by ctest.
#
# Usage: bench/ais_compare.sh [build-dir-with-bench_ais] [repeats]
set -eu

BUILD=${1:-build-targets-rel}
REPEATS=${2:-2000}
DATA=${ORVELD_TESTDATA:-$(dirname "$0")/../../shared/testdata}
SAMPLE="$DATA/ais/sample.aivdm"
BENCH="$BUILD/bench/bench_ais"

[ -f "$SAMPLE" ] || { echo "no $SAMPLE" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "no $BENCH (build it: ninja -C $BUILD bench_ais)" >&2; exit 1; }

if ! /usr/bin/python3 -c 'import ais' 2>/dev/null || ! command -v gpsdecode >/dev/null 2>&1; then
    apt-get install -y --no-install-recommends python3-ais gpsd-clients >/dev/null
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
grep '^!' "$SAMPLE" > "$WORK/one.aivdm"
LINES=$(wc -l < "$WORK/one.aivdm")
i=0
: > "$WORK/many.aivdm"
while [ $i -lt "$REPEATS" ]; do cat "$WORK/one.aivdm"; i=$((i + 1)); done >> "$WORK/many.aivdm"
TOTAL=$((LINES * REPEATS))

now() { date +%s.%N; }

# This program: sentences per second of the full fragment-assembly-decode path.
OURS=$("$BENCH" --benchmark_filter='^AisDecode$' --benchmark_format=csv 2>/dev/null |
       awk -F, '/^"AisDecode"/ { print $(NF-4) }')

# gpsdecode: sentences in, JSON out.
T0=$(now)
gpsdecode < "$WORK/many.aivdm" > /dev/null
T1=$(now)
GPSD=$(echo "$TOTAL $T0 $T1" | awk '{ printf "%.0f", $1 / ($3 - $2) }')

# libais: the same per-line assembly, then ais.decode(payload, fill bits).
LIBAIS=$(/usr/bin/python3 - "$WORK/many.aivdm" <<'PY'
import sys, time, ais
lines = [l.split('*')[0].split(',') for l in open(sys.argv[1])]
t0 = time.perf_counter()
parts = []
for f in lines:
    if len(f) < 7:
        continue
    total, number = f[1], f[2]
    if number == '1':
        parts = []
    parts.append(f[5])
    if number == total:
        try:
            ais.decode(''.join(parts), int(f[6][:1] or 0))
        except Exception:
            pass
        parts = []
t1 = time.perf_counter()
print(int(len(lines) / (t1 - t0)))
PY
)

echo "AIS sentences decoded per second (sample.aivdm x $REPEATS, $TOTAL sentences)"
echo "  orveld     : $OURS"
echo "  libais     : $LIBAIS"
echo "  gpsdecode  : $GPSD"
echo "$OURS $LIBAIS $GPSD" | awk '{ printf "  ratio orveld/libais    : %.1f\n  ratio orveld/gpsdecode : %.1f\n", $1 / $2, $1 / $3 }'
