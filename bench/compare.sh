#!/usr/bin/env bash
# Whole-program benchmark: monops (plain and --compress) against the netpbm pipeline (to a
# PostScript job, and to a Group 4 TIFF of the same pixels for the size of its data),
# GraphicsMagick, and the floor of merely copying a file of the job's size to disk, on pages of
# text rendered by Ghostscript; and the CUPS chain, pcxtops into pstops, with either data.
#
#   bench/compare.sh [--quick] [--base OLD_MONOPS_BINARY] [MONOPS_BINARY]
#
# MONOPS_BINARY defaults to build/release/cli/monops, which is built with the release preset
# when it is missing. --base adds another build's monops (and the pcxtops beside it), timed in
# the same hyperfine runs as base-*, so that a change is measured against its predecessor
# under the same load. The filter's own job is timed with the Level 1 PPD (filter-l1,
# hexadecimal data) and the Level 3 one (filter-l2, compressed data), to standard output. The inputs are made once in bench/inputs/ and reused; the jobs written
# while measuring go to bench/inputs/out/ and are removed at the end.
#
# Every job monops writes is checked before anything is timed: its row count, the length of
# each row, and a checksum of the decoded rows against netpbm's decoding of the same file; the
# compressed job must carry Group 4 data and draw, in Ghostscript, the plain job's bitmap.
# Then each tool runs under hyperfine (two warm-ups, ten runs, each writing a new file on
# disk) and once under /usr/bin/time for its peak resident memory; one table comes out. The
# full run also checks the targets and exits with status 1 when one is missed.
#
# --quick: the small page only, one run per tool, no targets checked. It exercises the script.
set -euo pipefail

quick=0
monops=""
base=""
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --base) base=${2:?compare.sh: --base needs a binary}; shift ;;
    -h | --help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
    *) monops="$1" ;;
  esac
  shift
done

cd "$(dirname "$0")/.."
root=$PWD

if [[ -z "$monops" ]]; then
  monops=build/release/cli/monops
  if [[ ! -x "$monops" ]]; then
    cmake --preset release >/dev/null && cmake --build --preset release >/dev/null
  fi
fi
monops=$(cd "$(dirname "$monops")" && pwd)/$(basename "$monops")
[[ -x "$monops" ]] || { echo "compare.sh: no monops binary at $monops" >&2; exit 2; }
if [[ -n "$base" ]]; then
  base=$(cd "$(dirname "$base")" && pwd)/$(basename "$base")
  [[ -x "$base" ]] || { echo "compare.sh: no monops binary at $base" >&2; exit 2; }
fi

for tool in gs hyperfine pcxtoppm pamcut ppmtopgm pgmtopbm pnminvert pnmtops gm basenc \
            /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is not installed" >&2; exit 2; }
done

inputs=bench/inputs
out=$inputs/out
mkdir -p "$out"
trap 'rm -rf "$root/$out"' EXIT

# name, Ghostscript page options. Letter at 300 and 1200 dpi, and a poster of 20000 x 20000.
pages=(
  "page300 -r300 -sPAPERSIZE=letter"
  "page1200 -r1200 -sPAPERSIZE=letter"
  "poster -r1200 -g20000x20000 -dFIXEDMEDIA"
)
((quick)) && pages=("${pages[0]}")

make_input() {  # name, gs options...
  local name=$1
  shift
  [[ -s $inputs/$name.pcx ]] && return
  echo "making $inputs/$name.pcx" >&2
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pcxmono "$@" -sOutputFile="$inputs/$name.pcx.tmp" \
    bench/text_page.ps
  mv "$inputs/$name.pcx.tmp" "$inputs/$name.pcx"
}

# Checks the job monops writes for one input against netpbm's decoding of that input.
verify() {  # name
  local in=$inputs/$1.pcx job=$out/monops.ps
  local width height row_bytes whole_bytes
  read -r width height < <(pcxtoppm "$in" | pamfile | awk '{print $4, $6}')
  row_bytes=$(((width + 7) / 8))  # every pixel is carried, padding bits too
  whole_bytes=$((width / 8))      # the bytes whose eight bits are all pixels: checksummed
  "$monops" -o"$job" "$in"

  # The rows stand between "imagedata" and its empty line, and the empty line before showit.
  local counts=$out/counts got want
  got=$(tr -d '\r' <"$job" | awk -v len=$((2 * row_bytes)) -v whole=$((2 * whole_bytes)) \
                                  -v counts="$counts" '
    rows_open && $0 == "" { rows_open = 0; ended = 1; next }
    rows_open { rows++; if (length($0) != len || $0 !~ /^[0-9A-F]*$/) bad++
                print substr($0, 1, whole); next }
    ended && $0 == "showit" { showit = 1 }
    prev == "imagedata" && $0 == "" && !ended { rows_open = 1 }
    { prev = $0 }
    END { print rows + 0, bad + 0, showit + 0 > counts }' | basenc --base16 -d | cksum)
  # netpbm reads 1 bits as white where the decoded rows carry them as they are: invert.
  want=$(pcxtoppm "$in" | pamcut -left 0 -width $((whole_bytes * 8)) | ppmtopgm |
    pgmtopbm -threshold | pnminvert | tail -c $((height * whole_bytes)) | cksum)

  local rows bad showit
  read -r rows bad showit <"$counts"
  if ((rows != height || bad != 0 || showit != 1)) || [[ "$got" != "$want" ]]; then
    echo "compare.sh: the job for $in is wrong: $rows rows of $height, $bad malformed," \
      "showit $showit, checksum $got, netpbm $want" >&2
    exit 1
  fi
  echo "verified $in: $width x $height, $rows rows of $row_bytes bytes, checksum ${want%% *}" >&2

  # The compressed job draws the plain job's bitmap, one pixel per dot on its bounding box.
  "$monops" --compress -o"$out/monops-g4.ps" "$in"
  grep -q "/CCITTFaxDecode filter image" "$out/monops-g4.ps" || {
    echo "compare.sh: the compressed job for $in carries no Group 4 data" >&2
    exit 1
  }
  local j
  for j in monops monops-g4; do
    gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r300 -sDEVICE=pbmraw \
      -sOutputFile="$out/$j.pbm" "$out/$j.ps"
  done
  cmp -s "$out/monops.pbm" "$out/monops-g4.pbm" || {
    echo "compare.sh: the compressed job for $in draws another bitmap than the plain one" >&2
    exit 1
  }
  rm -f "$out"/*.pbm "$out/monops-g4.ps"
  echo "verified $in --compress: the same bitmap" >&2
}

peak_rss_kb() {  # command...
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}

for page in "${pages[@]}"; do
  read -r -a fields <<<"$page"
  make_input "${fields[@]}"
done
for page in "${pages[@]}"; do
  verify "${page%% *}"
done

if ((quick)); then runs=(--runs 1); else runs=(--warmup 2 --runs 10); fi

# The CUPS filter built beside monops, and pstops, for the chain rows; the test printer's PPD.
pcxtops=$(dirname "$monops")/../pcxtops/pcxtops
pstops=/usr/lib/cups/filter/pstops
chain=0
[[ -x $pcxtops && -x $pstops ]] && chain=1
export PPD=$root/tests/data/cups/generic-ps.ppd

table=$out/table
: >"$table"
declare -A cmd
tools=(monops monops-g4 netpbm g4tiff gm cat)
((chain)) && tools+=(chain-hex chain-g4 filter-l1 filter-l2)
if [[ -n "$base" ]]; then
  tools+=(base-monops base-monops-g4)
  base_pcxtops=$(dirname "$base")/../pcxtops/pcxtops
  ((chain)) && [[ -x $base_pcxtops ]] && tools+=(base-chain-hex base-chain-g4 base-filter-l2)
fi
level1=$root/tests/data/cups/generic-ps-level1.ppd
for page in "${pages[@]}"; do
  name=${page%% *}
  in=$inputs/$name.pcx
  echo "timing $name" >&2
  "$monops" -o"$out/job.ps" "$in"  # the file the copy reads
  filter="'$pcxtops' 1 user title 1"
  cmd=(
    [monops]="'$monops' -o$out/monops.ps $in"
    [monops-g4]="'$monops' --compress -o$out/monops-g4.ps $in"
    [netpbm]="pcxtoppm $in | ppmtopgm | pgmtopbm -threshold | pnmtops -noturn > $out/netpbm.ps"
    [g4tiff]="pcxtoppm $in | ppmtopgm | pgmtopbm -threshold | pamtotiff -g4 > $out/g4tiff.ps"
    [chain-hex]="$filter monops-compress=no $in | '$pstops' 1 user title 1 '' > $out/chain-hex.ps"
    [chain-g4]="$filter '' $in | '$pstops' 1 user title 1 '' > $out/chain-g4.ps"
    [gm]="gm convert $in $out/gm.ps"
    [cat]="cat $out/job.ps > $out/cat.ps"
    [filter-l1]="PPD='$level1' $filter '' $in > $out/filter-l1.ps"
    [filter-l2]="$filter '' $in > $out/filter-l2.ps"
  )
  if [[ -n "$base" ]]; then
    bfilter="'${base_pcxtops:-}' 1 user title 1"
    cmd+=(
      [base-monops]="'$base' -o$out/base-monops.ps $in"
      [base-monops-g4]="'$base' --compress -o$out/base-monops-g4.ps $in"
      [base-chain-hex]="$bfilter monops-compress=no $in | '$pstops' 1 user title 1 '' > $out/base-chain-hex.ps"
      [base-chain-g4]="$bfilter '' $in | '$pstops' 1 user title 1 '' > $out/base-chain-g4.ps"
      [base-filter-l2]="$bfilter '' $in > $out/base-filter-l2.ps"
    )
  fi
  # Every run writes a new file: the output of the run before is removed first, untimed, so
  # that no run pays for truncating its predecessor's pages while they are still being written.
  args=()
  for t in "${tools[@]}"; do args+=(--prepare "rm -f $out/$t.ps" -n "$t" "${cmd[$t]}"); done
  hyperfine "${runs[@]}" --style none --export-csv "$out/$name.csv" "${args[@]}" >/dev/null
  for t in "${tools[@]}"; do
    # monops on its own; for a pipeline, the peak of its largest process.
    if [[ $t == monops || $t == monops-g4 || $t == base-monops || $t == base-monops-g4 ]]; then
      rss=$(peak_rss_kb sh -c "exec ${cmd[$t]}")
    else
      rss=$(peak_rss_kb sh -c "${cmd[$t]}")
    fi
    size=$(stat -c %s "$out/$t.ps")
    awk -F, -v t="$t" -v name="$name" -v rss="$rss" -v size="$size" \
      '$1 == t {print name, t, $4, $7, $8, rss, size}' "$out/$name.csv" >>"$table"
  done
  rm -f "$out"/*.ps
done

echo
echo "| input | tool | median s | min s | max s | peak RSS MB | output KB | ratio to monops |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
awk '
  { n++; name[n] = $1; tool[n] = $2; med[n] = $3; lo[n] = $4; hi[n] = $5; rss[n] = $6
    size[n] = $7; if ($2 == "monops") base[$1] = $3 }
  END {
    for (i = 1; i <= n; i++) {
      printf "| %s | %s | %.4f | %.4f | %.4f | %.2f | %.0f | %.2f |\n", name[i], tool[i],
        med[i], lo[i], hi[i], rss[i] / 1024, size[i] / 1024, med[i] / base[name[i]]
    }
  }' "$table"

# CUPS's own image filter (imagetopdf and Ghostscript's pdftops behind it) is far slower: one
# run on the 300 dpi page, for its job's size.
if ((!quick)) && [[ -x /usr/lib/cups/filter/imagetops ]]; then
  pcxtoppm "$inputs/page300.pcx" | ppmtopgm | pgmtopbm -threshold >"$out/page300.pbm"
  start=$(date +%s.%N)
  CUPS_SERVERBIN=/usr/lib/cups /usr/lib/cups/filter/imagetops 1 user title 1 "" \
    "$out/page300.pbm" >"$out/imagetops.ps" 2>/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v size="$(stat -c %s "$out/imagetops.ps")" 'BEGIN {
    printf "| page300 | imagetops (one run, from the PBM) | %.4f | | | | %.0f | |\n", e - s,
      size / 1024 }'
fi

((quick)) && exit 0

# The targets: on the 1200 dpi page and the poster, at most 1/20 of netpbm's time, 2.5 times
# the copy's and (the plain job) 1.2 times the copy's, and the compressed job at most 1.3 (the
# 1200 dpi page) and 1.5 (the poster) times the plain job's time; peak memory at most 4 MB on
# every page, the plain job's within 0.5 MB across them. On the 1200 dpi page the filter's Level 2 job at most
# 1.5 times its Level 1 job, and the chain with compressed data at least 1.5 times faster than
# with hexadecimal data.
awk '
  { t[$1 " " $2] = $3 }
  $2 == "monops" { if (!lo || $6 < lo) lo = $6; if ($6 > hi) hi = $6 }
  $2 == "monops-g4" { if ($6 > hi) hi = $6 }
  function check(what, value, limit,   ok) {
    ok = value <= limit
    printf "%s: %.4f s, at most %.4f s %s\n", what, value, limit, ok ? "ok" : "MISSED"
    if (!ok) fail = 1
  }
  END {
    fail = 0
    n = split("page1200 poster", big, " ")
    for (i = 1; i <= n; i++) {
      p = big[i]
      if (!((p " monops") in t)) continue
      m = t[p " monops"]
      check(p " monops against netpbm / 20", m, t[p " netpbm"] / 20)
      check(p " monops against 1.2 x cat", m, 1.2 * t[p " cat"])
      g = (p == "poster") ? 1.5 : 1.3
      check(p " monops --compress against " g " x monops", t[p " monops-g4"], g * m)
    }
    if ("page1200 chain-g4" in t) {
      check("page1200 filter-l2 against 1.5 x filter-l1", t["page1200 filter-l2"],
            1.5 * t["page1200 filter-l1"])
      check("page1200 chain-g4 against chain-hex / 1.5", t["page1200 chain-g4"],
            t["page1200 chain-hex"] / 1.5)
    }
    ok3 = hi <= 4096; ok4 = hi - lo <= 512
    printf "memory: peak %.2f MB %s, spread %.2f MB %s\n", hi / 1024, ok3 ? "ok" : "MISSED",
      (hi - lo) / 1024, ok4 ? "ok" : "MISSED"
    if (!ok3 || !ok4) fail = 1
    exit fail
  }' "$table"
