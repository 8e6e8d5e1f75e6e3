#!/bin/sh
# Compares the AIS decoding speed of this program (bench_ais, Release build) with libais (Debian
# python3-ais) and gpsdecode (Debian gpsd-clients) on the same data, the AIVDM/AIVDO sentences of the gpsd
# sample log repeated. Two figures side by side, from one run on one input:
#   (a) the whole sentence path: sentences in, fragments assembled, messages decoded. This program
#       decodes only the message types the chart program uses and passes over the others; libais is
#       driven by a Python loop that also assembles the fragments; gpsdecode is C from end to end. Each
#       line says how many of the messages that decoder decodes fully, and the ratios are given twice:
#       per sentence read, and per message decoded fully (like with like when the decoders skip different
#       types).
#   (b) decoding alone, of the same pre-assembled payloads, only of the types both decode (1-3, 5,
#       8 with DAC 1/FI 11, 12, 14, 18, 21, 24): DecodeAisPayload against ais.decode.
# The message type mix of the input is printed too. The two packages are unpacked into a temporary
# folder (apt-get download, dpkg -x) and never installed; the script is never run by ctest.
#
# Usage: bench/ais_compare.sh [build-dir-with-bench_ais] [repeats]
set -eu

BUILD=${1:-build-rel}
REPEATS=${2:-2000}
DATA=${ORVELD_TESTDATA:-$(dirname "$0")/../../shared/testdata}
SAMPLE="$DATA/ais/sample.aivdm"
BENCH="$BUILD/bench/bench_ais"

[ -f "$SAMPLE" ] || { echo "no $SAMPLE" >&2; exit 1; }
[ -x "$BENCH" ] || { echo "no $BENCH (build it: ninja -C $BUILD bench_ais)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The comparison programs, unpacked beside the data, with what they need that the machine lacks.
mkdir -p "$WORK/deb" "$WORK/root"
(cd "$WORK/deb" && apt-get download python3-ais gpsd-clients libgps28 >/dev/null 2>&1) ||
    { echo "apt-get download failed (run apt-get update first)" >&2; exit 1; }
for deb in "$WORK"/deb/*.deb; do dpkg -x "$deb" "$WORK/root"; done
LIBS="$WORK/root/usr/lib/x86_64-linux-gnu"
# gpsdecode's libraries that this machine may lack.
for pkg in libbluetooth3 libdbus-1-3 libusb-1.0-0; do
    dpkg -s "$pkg" >/dev/null 2>&1 && continue
    (cd "$WORK/deb" && apt-get download "$pkg" >/dev/null 2>&1 && dpkg -x "$pkg"_*.deb "$WORK/root") || true
done
export PYTHONPATH="$WORK/root/usr/lib/python3/dist-packages"
GPSDECODE="$WORK/root/usr/bin/gpsdecode"

grep '^!' "$SAMPLE" > "$WORK/one.aivdm"
LINES=$(wc -l < "$WORK/one.aivdm")
i=0
while [ $i -lt "$REPEATS" ]; do cat "$WORK/one.aivdm"; i=$((i + 1)); done > "$WORK/many.aivdm"
TOTAL=$((LINES * REPEATS))

# Assembled payloads of the sample (same joining rules as ours: in order, same total and id), the type
# mix, and the payloads of the common types for figure (b).
/usr/bin/python3 - "$WORK/one.aivdm" "$WORK/common.txt" <<'PY'
import sys, collections
def sixbit(c):
    v = ord(c) - 48
    return v - 8 if v > 40 else v
def bits(payload, first, width):
    v = 0
    for k in range(first, first + width):
        ch, bit = divmod(k, 6)
        if ch >= len(payload):
            return None
        v = (v << 1) | ((sixbit(payload[ch]) >> (5 - bit)) & 1)
    return v
messages, parts, expect = [], [], None
for line in open(sys.argv[1]):
    f = line.split('*')[0].strip().split(',')
    if len(f) < 7:
        continue
    total, number, seq = f[1], f[2], f[3]
    if number == '1':
        parts, expect = [f[5]], (total, seq, 2)
    elif expect and expect == (total, seq, int(number)):
        parts.append(f[5])
        expect = (total, seq, int(number) + 1)
    else:
        parts, expect = [], None
        continue
    if number == total and parts:
        messages.append((''.join(parts), int(f[6][:1] or 0)))
        parts, expect = [], None
mix = collections.Counter()
common = []
for payload, fill in messages:
    t = bits(payload, 0, 6)
    name = str(t)
    if t == 8:
        dac, fi = bits(payload, 40, 10), bits(payload, 50, 6)
        name = '8 (DAC %s/FI %s)' % (dac, fi)
        ok = dac == 1 and fi == 11
    else:
        ok = t in (1, 2, 3, 5, 12, 14, 18, 21, 24)
    mix[name] += 1
    if ok:
        common.append('%s,%d' % (payload, fill))
open(sys.argv[2], 'w').write('\n'.join(common) + '\n')
n = len(messages)
print('Type mix of the sample (%d sentences, %d messages):' % (sum(1 for l in open(sys.argv[1]) if l.startswith('!')), n))
key = lambda k: (int(k[0].split()[0]), k[0])
for name, count in sorted(mix.items(), key=key):
    print('  type %-18s %5d  %5.1f%%' % (name, count, 100.0 * count / n))
print('  types both decode: %d of %d messages (%.1f%%)' % (len(common), n, 100.0 * len(common) / n))
PY

now() { date +%s.%N; }
bench() {   # filter -> "items-per-second messages-per-pass decoded-per-pass"
    ORVELD_AIS_PAYLOADS="$WORK/common.txt" "$BENCH" --benchmark_filter="^$1\$" --benchmark_format=json 2>/dev/null |
        /usr/bin/python3 -c 'import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print(int(b["items_per_second"]), int(b.get("messages_per_pass", 0)), int(b.get("decoded_per_pass", 0)))'
}

# (a) whole sentence path.
set -- $(bench AisDecode)
OURS_A=$1 OURS_MESSAGES=$2 OURS_DECODED=$3
T0=$(now)
LD_LIBRARY_PATH="$LIBS" "$GPSDECODE" < "$WORK/many.aivdm" > "$WORK/gpsdecode.json"
T1=$(now)
GPSD_A=$(echo "$TOTAL $T0 $T1" | awk '{ printf "%.0f", $1 / ($3 - $2) }')
# gpsdecode writes one report for each message it decodes.
GPSD_DECODED=$(($(grep -c '"class":"AIS"' "$WORK/gpsdecode.json") / REPEATS))
set -- $(/usr/bin/python3 - "$WORK/many.aivdm" "$REPEATS" <<'PY'
import sys, time, ais
lines = [l.split('*')[0].split(',') for l in open(sys.argv[1])]
t0 = time.perf_counter()
parts = []
decoded = 0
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
            decoded += 1
        except Exception:
            pass
        parts = []
t1 = time.perf_counter()
print(int(len(lines) / (t1 - t0)), decoded // int(sys.argv[2]))
PY
)
LIBAIS_A=$1 LIBAIS_DECODED=$2

# (b) decoding of the same pre-assembled payloads of the types both decode.
set -- $(bench AisDecodePayloadFile)
OURS_B=$1
LIBAIS_B=$(/usr/bin/python3 - "$WORK/common.txt" "$REPEATS" <<'PY'
import sys, time, ais
payloads = [(p, int(f)) for p, f in (l.strip().split(',') for l in open(sys.argv[1]) if l.strip())]
repeats = max(1, int(sys.argv[2]) // 4)
failed = 0
t0 = time.perf_counter()
for _ in range(repeats):
    for p, f in payloads:
        try:
            ais.decode(p, f)
        except Exception:
            failed += 1
t1 = time.perf_counter()
print(int(len(payloads) * repeats / (t1 - t0)), failed // repeats)
PY
)
LIBAIS_B_RATE=${LIBAIS_B% *}
LIBAIS_B_FAILED=${LIBAIS_B#* }

echo
echo "(a) whole sentence path, sentences per second (sample.aivdm x $REPEATS, $TOTAL sentences)"
echo "    orveld     : $OURS_A   (decodes fully $OURS_DECODED of the $OURS_MESSAGES messages of a pass: the types above it uses)"
echo "    libais     : $LIBAIS_A   (decodes fully $LIBAIS_DECODED; Python loop assembling fragments, ais.decode on every message)"
echo "    gpsdecode  : $GPSD_A   (decodes fully $GPSD_DECODED)"
echo "$OURS_A $LIBAIS_A $GPSD_A" | awk '{ printf "    ratio per sentence read:          orveld/libais %.1f, orveld/gpsdecode %.1f\n", $1 / $2, $1 / $3 }'
echo "$OURS_A $OURS_DECODED $LIBAIS_A $LIBAIS_DECODED $GPSD_A $GPSD_DECODED" |
    awk '{ printf "    ratio per message decoded fully:  orveld/libais %.1f, orveld/gpsdecode %.1f\n", ($1 * $2) / ($3 * $4), ($1 * $2) / ($5 * $6) }'
echo "(b) decoding pre-assembled payloads of the types both decode, messages per second"
echo "    orveld DecodeAisPayload : $OURS_B"
echo "    libais ais.decode       : $LIBAIS_B_RATE   ($LIBAIS_B_FAILED of them refused per pass)"
echo "$OURS_B $LIBAIS_B_RATE" | awk '{ printf "    ratio orveld/libais %.1f\n", $1 / $2 }'
