#!/usr/bin/env bash
# tools/fsrs-oracle/generate.sh   regenerates tests/data/fsrs/ts-fsrs-reviews.tsv, the table
#                                 tst_fsrs compares the scheduler with. Needs node and npm; the
#                                 test run itself needs neither.
# ts-fsrs (MIT) comes from the npm registry at the version package.json pins, checked against
# package-lock.json; it serves as an oracle here and is never shipped.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/data/fsrs/ts-fsrs-reviews.tsv"
cd "$here"
npm ci --ignore-scripts --no-audit --no-fund >/dev/null
mkdir -p "$(dirname "$out")"
node generate.mjs > "$out.part"
mv "$out.part" "$out"
echo "wrote $(grep -vc '^#' "$out") reviews to $out"
