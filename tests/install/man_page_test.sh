#!/usr/bin/env bash
# The manual page renders without a single groff warning (and so does the filter's), carries
# the project's version, documents every option the usage text lists, and its -d example is
# what the program prints for the sample.
# Usage: man_page_test.sh SOURCE_DIR BINARY VERSION
# Exits 77 (skipped) when groff is missing.
set -euo pipefail
source=$1 binary=$2 version=$3
page=$source/docs/monops.1
command -v groff >/dev/null || { echo "groff not found: skipped"; exit 77; }
. "$(dirname "$0")/common.sh"

groff -man -ww -z "$page" >"$scratch/groff.out" 2>&1 || fail "groff failed: $(cat "$scratch/groff.out")"
[[ ! -s $scratch/groff.out ]] || fail "groff warns: $(cat "$scratch/groff.out")"

# Both pages, as man lays them out for a terminal (80 columns, or the terminal's width): not
# one warning, such as a line that cannot be adjusted.
for manual in "$page" "$source/docs/pcxtops.8"; do
  for width in 60 80 100 120; do
    groff -man -Tutf8 -ww -rLL="${width}n" "$manual" 2>"$scratch/groff.out" >/dev/null ||
      fail "groff failed on $manual"
    [[ ! -s $scratch/groff.out ]] ||
      fail "$(basename "$manual") at $width columns: $(cat "$scratch/groff.out")"
  done
done

grep -q "^\.TH MONOPS 1 .*\"monops $version\"" "$page" || fail "the .TH line does not name monops $version"

# Every option of the usage text has an entry of its own under OPTIONS.
status=$(run_in "$scratch" "$scratch/usage.txt" "$binary" '-?')
[[ $status == 1 ]] || fail "-? exited with $status"
letters=$(tr -d '\r' <"$scratch/usage.txt" | sed -n 's/^   -\([a-z]\).*/\1/p' | sort)
[[ $(wc -w <<<"$letters") == 10 ]] || fail "the usage text lists $(wc -w <<<"$letters") options, not 10"
sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" >"$scratch/options.roff"
for letter in $letters '?'; do
  grep -qE "^\.BI? \\\\-[$letter]( |$)" "$scratch/options.roff" ||
    fail "OPTIONS has no entry for -$letter"
done

# The header report shown under EXAMPLES is the program's own output for the sample.
sed -n '/^\$ monops \\-d text_r300$/,/^\.EE$/p' "$page" | sed '1d;$d' >"$scratch/example.txt"
[[ -s $scratch/example.txt ]] || fail "EXAMPLES has no -d text_r300 example"
cp "$source/samples/text_r300.pcx" "$scratch/text_r300.pcx"
run_in "$scratch" "$scratch/report.txt" "$binary" -d text_r300 >/dev/null
tr -d '\r' <"$scratch/report.txt" | diff "$scratch/example.txt" - ||
  fail "the -d example differs from the program's report"

echo "the manual page is clean and matches the program"
