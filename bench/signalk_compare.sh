#!/usr/bin/env bash
# Compares the sentence throughput of our input parser (bench_sentences) with the Signal K NMEA 0183
# parser (@signalk/nmea0183-signalk from the npm registry) on the same mixed log: every sentence line
# of the NMEA logs of the public test data. Installs the npm package into a temporary folder; never
# part of ctest.
#
# Usage: bench/signalk_compare.sh [path/to/bench_sentences]   (default: build-rel/bench/bench_sentences)
#        ORVELD_TESTDATA=/path/to/testdata overrides the test data folder.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
bench="${1:-$repo/build-rel/bench/bench_sentences}"
testdata="${ORVELD_TESTDATA:-$repo/../shared/testdata}"
[ -x "$bench" ] || { echo "no benchmark program at $bench (build bench_sentences in a Release build)" >&2; exit 1; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund @signalk/nmea0183-signalk >/dev/null)

cat > "$work/run.js" <<'JS'
const fs = require('fs');
const path = require('path');
const Parser = require('@signalk/nmea0183-signalk');
const folder = path.join(process.argv[2], 'nmea');
const lines = [];
for (const f of fs.readdirSync(folder).filter(n => n.endsWith('.log')).sort()) {
  for (let line of fs.readFileSync(path.join(folder, f), 'latin1').split('\n')) {
    line = line.replace(/\r$/, '');
    if (line.startsWith('$') || line.startsWith('!')) lines.push(line);
  }
}
const parser = new Parser();
let parsed = 0;
const once = () => { for (const l of lines) { try { if (parser.parse(l)) parsed++; } catch (e) {} } };
for (let i = 0; i < 3; i++) once();            // warm-up
parsed = 0;
const start = process.hrtime.bigint();
let rounds = 0;
while (process.hrtime.bigint() - start < 3000000000n) { once(); rounds++; }
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(JSON.stringify({ sentencesPerSecond: rounds * lines.length / seconds, lines: lines.length, parsedPerRound: parsed / rounds }));
JS

sk_json="$(node "$work/run.js" "$testdata")"
ours_json="$(ORVELD_TESTDATA="$testdata" "$bench" --benchmark_min_time=2 --benchmark_format=json 2>/dev/null)"
python3 - "$sk_json" "$ours_json" <<'PY'
import json, sys
sk = json.loads(sys.argv[1])
ours = json.loads(sys.argv[2])["benchmarks"][0]
o = ours["items_per_second"]
s = sk["sentencesPerSecond"]
print(f"mixed log: {sk['lines']} sentences")
print(f"orveld input parser : {o:14,.0f} sentences/s")
print(f"signalk nmea0183    : {s:14,.0f} sentences/s (returned a delta for {sk['parsedPerRound']:.0f} per round)")
print(f"ratio               : {o / s:14.1f} x")
PY
