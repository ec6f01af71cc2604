#!/usr/bin/env bash
# cmake --install into a fresh prefix gives the documented layout, and the installed binary,
# started from an unrelated directory, finds its prolog under share/monops and converts the
# sample exactly as the build tree does.
# With the CUPS filter built, its files are installed too, and CUPS's cupsfilter, using only
# the installed filter and rules, prints the sample (named without an extension) at its
# natural size in the middle of a Letter page.
# Usage: install_test.sh BUILD_DIR BUILD_TREE_BINARY SOURCE_DIR FILTER_BUILT(0|1)
set -euo pipefail
build=$1 built_binary=$2 source=$3 filter=${4:-0}
sample=$source/samples/text_r300.pcx
. "$(dirname "$0")/common.sh"

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"

declare -A installed=(
  [bin/monops]=
  [share/monops/monops.ps]=$source/postscript/monops.ps
  [share/man/man1/monops.1.gz]=
  [share/doc/monops/README.md]=$source/README.md
  [share/doc/monops/copyright]=$source/docs/debian/copyright
  [share/doc/monops/changelog.gz]=
  [share/doc/monops/docs/text_r300.png]=$source/docs/text_r300.png
)
for file in "${!installed[@]}"; do
  [[ -f $prefix/$file ]] || fail "$file not installed"
  original=${installed[$file]}
  [[ -z $original ]] || cmp "$original" "$prefix/$file" || fail "$file differs from $original"
done
[[ -x $prefix/bin/monops ]] || fail "bin/monops is not executable"
gzip -dc "$prefix/share/man/man1/monops.1.gz" | cmp "$source/docs/monops.1" - ||
  fail "share/man/man1/monops.1.gz does not hold the manual page"

# The job the build tree writes, from a directory without a prolog of its own.
reference_job "$scratch/reference.ps"

mkdir "$scratch/elsewhere"
expect_job "$scratch/elsewhere" "$prefix/bin/monops" "$scratch/reference.ps"

# The installed program's report works without a prolog at all.
status=$(run_in "$scratch/elsewhere" "$scratch/report.txt" "$prefix/bin/monops" -d text_r300)
[[ $status == 1 ]] || fail "-d exited with $status, not 1"
grep -aq $'^Image from (0, 0) to (1274, 824) pixels.\r$' "$scratch/report.txt" ||
  fail "-d did not describe the sample: $(cat "$scratch/report.txt")"

if ((filter)); then
  for file in lib/cups/filter/pcxtops share/cups/mime/monops.types share/cups/mime/monops.convs \
              share/man/man8/pcxtops.8.gz; do
    [[ -f $prefix/$file ]] || fail "$file not installed"
  done
  [[ -x $prefix/lib/cups/filter/pcxtops ]] || fail "lib/cups/filter/pcxtops is not executable"
  cmp "$source/cups/monops.types" "$prefix/share/cups/mime/monops.types" || fail "monops.types differs"
  cmp "$source/cups/monops.convs" "$prefix/share/cups/mime/monops.convs" || fail "monops.convs differs"
  gzip -dc "$prefix/share/man/man8/pcxtops.8.gz" | cmp "$source/docs/pcxtops.8" - ||
    fail "share/man/man8/pcxtops.8.gz does not hold the filter's manual page"
fi
if command -v readelf >/dev/null && readelf -d "$prefix/bin/monops" | grep -q 'libcups'; then
  fail "bin/monops links libcups"
fi

if ((filter)) && command -v cupsfilter >/dev/null && command -v gs >/dev/null; then
  # A CUPS tree of the installed rules and filter beside the system's own filters.
  serverbin=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)
  mkdir -p "$scratch/cups/bin/filter"
  for f in "$serverbin"/*; do
    [[ $(basename "$f") == filter ]] || ln -s "$f" "$scratch/cups/bin/"
  done
  for f in "$serverbin"/filter/*; do ln -s "$f" "$scratch/cups/bin/filter/"; done
  ln -s "$prefix/lib/cups/filter/pcxtops" "$scratch/cups/bin/filter/pcxtops"
  printf 'ServerRoot %s\nServerBin %s\nDataDir /usr/share/cups\n' \
    "$prefix/share/cups/mime" "$scratch/cups/bin" >"$scratch/cups/cups-files.conf"
  cp "$sample" "$scratch/elsewhere/scan"
  (cd "$scratch/elsewhere" && cupsfilter -c "$scratch/cups/cups-files.conf" \
     -m application/vnd.cups-postscript scan >"$scratch/cups.ps" 2>"$scratch/cups.err") ||
    fail "cupsfilter failed: $(cat "$scratch/cups.err")"
  grep -q 'pcxtops (PID' "$scratch/cups.err" || fail "cupsfilter did not run pcxtops: $(cat "$scratch/cups.err")"
  # 1275 x 825 pixels at 300 dpi: 306 x 198 points, centred on 612 x 792.
  ink=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "$scratch/cups.ps" 2>&1 | sed -n 's/^%%HiResBoundingBox: //p')
  read -r l b r t <<<"$ink"
  awk -v l="$l" -v b="$b" -v r="$r" -v t="$t" 'function off(a, w) { return a - w > 1 || w - a > 1 }
    BEGIN { exit off(l, 153) || off(b, 297) || off(r, 459) || off(t, 495) }' ||
    fail "cupsfilter's page has the picture at $ink, not 153 297 459 495"
fi

# The prolog came from share/monops: without it the installed program cannot write a job.
rm "$prefix/share/monops/monops.ps"
status=$(run_in "$scratch/elsewhere" "$scratch/none.ps" "$prefix/bin/monops" text_r300)
[[ $status == 1 ]] || fail "without its prolog the installed binary exited with $status"
[[ $(cat "$scratch/none.ps.err") == "Unable to open PostScript header file 'monops.ps'"$'\r' ]] ||
  fail "without its prolog: $(cat "$scratch/none.ps.err")"
[[ ! -s $scratch/none.ps ]] || fail "without its prolog the installed binary wrote a job"

echo "installed layout under $prefix converts the sample"
