#!/usr/bin/env bash
# tools/interchange/measure-import.sh IMPORT [gift|moodle-xml] [QUESTIONS]
#
# How much memory and time vextor-import (the program IMPORT) takes on a large file: writes
# a GIFT file (or a Moodle XML export) of QUESTIONS distinct four-answer questions
# (default 302,841, which makes a GIFT file of just under 32 MiB, the largest input the
# import takes), imports it with /usr/bin/time -v and prints the input's size, the peak
# resident memory and its ratio to the input, and the time. The files go to a temporary
# folder, removed at the end.
set -euo pipefail

import=${1:?usage: measure-import.sh IMPORT [gift|moodle-xml] [QUESTIONS]}
format=${2:-gift}
count=${3:-302841}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

input=$work/large.$([[ $format == gift ]] && echo gift || echo xml)
python3 - "$format" "$count" "$input" <<'EOF'
import sys
form, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, 'w') as out:
    if form == 'gift':
        out.write("$CATEGORY: $course$/top/Generated\n\n")
        for i in range(1, count + 1):
            out.write(f"::Q{i}::Which value is asked {i}? {{\n=yes {i} ~no {i} ~maybe {i} ~never {i}\n####As {i}.}}\n\n")
    else:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<quiz>\n')
        for i in range(1, count + 1):
            out.write(f'<question type="multichoice"><questiontext format="html"><text>Value {i}?</text>'
                      f'</questiontext><answer fraction="100"><text>y{i}</text></answer><answer fraction="0">'
                      f'<text>n{i}</text></answer><answer fraction="0"><text>m{i}</text></answer>'
                      f'<answer fraction="0"><text>x{i}</text></answer></question>\n')
        out.write('</quiz>\n')
EOF

if ! /usr/bin/time -v "$import" --from "$format" --out "$work/out" "$input" >"$work/stdout" 2>"$work/time"; then
    grep -v '^\s' "$work/time" >&2
    exit 1
fi
bytes=$(stat -c %s "$input")
peak=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time")
wall=$(sed -n 's/^\s*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
cat "$work/stdout"
awk -v b="$bytes" -v p="$peak" -v w="$wall" -v n="$count" 'BEGIN {
    printf "%d questions, input %.1f MiB: peak resident %.0f MiB (%.1fx the input), %s wall clock\n",
           n, b / 1048576, p / 1024, p * 1024 / b, w }'
