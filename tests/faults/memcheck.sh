#!/usr/bin/env bash
# Runs the monops binary under valgrind's memcheck through every way a run can end: complete
# jobs (of DCX files too), the header report, usage, and each failure (short data after the line buffer exists,
# refused headers, missing or marker-less prologs, failing writes). Any memory error or leak,
# or an unexpected exit status, fails the script.
#
#   tests/faults/memcheck.sh path/to/monops
set -euo pipefail

binary=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

memcheck=(valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=all
          --errors-for-leak-kinds=all)
failures=0

# bytes LOW HIGH ...: raw bytes from numbers.
bytes() { local b; for b in "$@"; do printf "\\x$(printf %02x "$b")"; done; }
le16() { bytes $(($1 & 255)) $(($1 >> 8)); }
# header XMAX YMAX BYTES_PER_LINE PLANES: a 128-byte PCX header, image from (0, 0).
header() {
  bytes 10 5 1 1; le16 0; le16 0; le16 "$1"; le16 "$2"; le16 300; le16 300
  head -c 49 /dev/zero; bytes "$4"; le16 "$3"; head -c 60 /dev/zero
}

# expect STATUS RUN...: RUN under memcheck must end with STATUS.
expect() {
  local want=$1 status=0
  shift
  "$@" 2>>stderr.log || status=$?
  if [[ $status == 99 ]]; then
    echo "memcheck found errors: ${*: -3}" >&2
    failures=$((failures + 1))
  elif [[ $status != "$want" ]]; then
    echo "status $status, expected $want: ${*: -3}" >&2
    failures=$((failures + 1))
  fi
}
run() { "${memcheck[@]}" "$binary" "$@" >/dev/null; }
# run_as NAME ARGS...: a copy of the binary started as NAME, so that it reads NAME.ps.
run_as() { local name=$1; shift; cp "$binary" "$name"; "${memcheck[@]}" "./$name" "$@" >/dev/null; }

cp "$root/postscript/monops.ps" monops.ps
cp "$root/samples/text_r300.pcx" sample.pcx
{ header 15 2 2 1; bytes 0xC2 0x55 1 2 0xC1; } > cut.pcx      # row 2 ends inside a run
{ header 6 1 0 1; bytes 1 2; } > zero_line.pcx
{ header 31 0 2 1; bytes 1 2; } > wide.pcx
{ header 7 0 1 4; bytes 1 2 3 4; } > planes.pcx
header 7 0 1 1 | head -c 127 > short.pcx
{ header 65534 65534 65535 1; bytes 0xFF 0 0xC1 0xFF 0x12; } > huge.pcx
{ header 4095 65534 512 1
  for ((i = 0; i < 100; i++)); do bytes 0xFF 0x81 0xFF 0x81 0xFF 0x81 0xFF 0x81 \
    0xFF 0x81 0xFF 0x81 0xFF 0x81 0xFF 0x81 0xC8 0x81; done
  head -c 2000000 /dev/zero | tr '\0' '\300'; } > corrupt_tail.pcx
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
# DCX files: the magic number, a table, pages; one whose second page is cut, one out of order.
{ bytes 0xB1 0x68 0xDE 0x3A; le32 16; le32 146; le32 0
  header 15 0 2 1; bytes 0xC2 0x55; header 15 1 2 1; bytes 1 2 3 4; } > pages.dcx
head -c 275 pages.dcx > cut.dcx
{ bytes 0xB1 0x68 0xDE 0x3A; le32 146; le32 16; le32 0
  header 15 0 2 1; bytes 0xC2 0x55; header 15 1 2 1; bytes 1 2 3 4; } > reversed.dcx
printf '%%!PS\n%%%%Bounding\n' > nomark.ps
{ printf '%%!PS\0\n'; head -c 1048576 /dev/zero | tr '\0' L; printf '\n%%%%BoundingBox\n\0'; } \
  > hostile.ps

expect 0 run sample
expect 0 run -i -a -s50 -x36 -y36 -oout.ps sample
expect 1 run -d sample
expect 0 run -a pages.dcx
expect 0 run reversed.dcx
expect 1 run -d pages.dcx
expect 1 run cut.dcx
expect 1 "${memcheck[@]}" "$binary" -- - < <(cat reversed.dcx) >/dev/null
expect 0 run --compress sample                                # Group 4, kept and written
expect 0 run --compress -- - < sample.pcx                     # standard input, read twice
expect 1 run --compress cut                                   # fails as the plain job does
expect 1 run --compress -o/dev/full sample
expect 1 run cut
expect 1 run zero_line
expect 1 run wide
expect 1 run planes
expect 1 run short
expect 1 run absent
expect 1 run huge
expect 1 run -oout.ps corrupt_tail
expect 1 run
expect 1 run -? sample
expect 1 run -q sample
expect 1 run -d -oout.ps
expect 1 run -omonops.ps sample
expect 1 run -o/dev/full sample
expect 1 "${memcheck[@]}" "$binary" sample >&-
expect 1 run_as missing sample
expect 1 run_as nomark sample
expect 0 run_as hostile sample

if ((failures)); then
  cat stderr.log >&2
  echo "memcheck: $failures run(s) failed" >&2
  exit 1
fi
echo "memcheck: every run clean"
