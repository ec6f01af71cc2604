#!/usr/bin/env bash
# Whole-program benchmark: monops (plain, --compress and --pdf) against the netpbm pipeline (to
# a PostScript job, and to a Group 4 TIFF of the same pixels for the size of its data),
# GraphicsMagick, and the floor of merely copying a file of the job's size to disk, on pages of
# text rendered by Ghostscript; the CUPS chain, pcxtops into pstops, with either data; on the
# 300 dpi page, CUPS's whole conversion to a driverless raster printer by cupsfilter, through
# pcxtopdf (cups-pdf) and through pcxtops and gstopdf (cups-ps); and a 50-page fax DCX file
# (1728 x 2200 at 204 x 196 dpi, made with Ghostscript and GraphicsMagick) made a PDF document
# by monops --pdf and by img2pdf, at real size and scaled into A4 pages; 1,000 small faxes made
# a document each by --output-dir, by xargs -P and by a serial loop, and 100 faxes of 20 pages
# made one document against the sum of the single ones.
#
#   bench/compare.sh [--quick] [--base OLD_MONOPS_BINARY] [MONOPS_BINARY]
#
# MONOPS_BINARY defaults to build/release/cli/monops, which is built with the release preset
# when it is missing. --base adds another build's monops (and the pcxtops beside it), timed in
# the same hyperfine runs as base-*, so that a change is measured against its predecessor
# under the same load. The filter's own job is timed with the Level 1 PPD (filter-l1,
# hexadecimal data) and the Level 3 one (filter-l2, compressed data), to standard output. The
# inputs are made once in bench/inputs/ and reused; the jobs written
# while measuring go to bench/inputs/out/ and are removed at the end.
#
# Every job monops writes is checked before anything is timed: its row count, the length of
# each row, and a checksum of the decoded rows against netpbm's decoding of the same file; the
# compressed job must carry Group 4 data and draw, in Ghostscript, the plain job's bitmap, and
# so must the PDF document (Group 4 data, qpdf finds nothing), drawn at the file's own dpi.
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

for tool in gs hyperfine pcxtoppm pamcut ppmtopgm pgmtopbm pnminvert pnmtops pamtotiff gm \
            basenc qpdf img2pdf /usr/bin/time; do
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
  echo "verified $in --compress: the same bitmap" >&2

  # The document draws, at the file's own resolution (its header's dpi), the bitmap the plain
  # job draws on a page of the image's size (one pixel a dot at 300 dpi).
  local dpi
  dpi=$(od -An -tu2 -j12 -N2 "$in" | tr -d ' ')
  gs -q -dNOPAUSE -dBATCH -dSAFER -r300 -g"${width}x${height}" -dFIXEDMEDIA -sDEVICE=pbmraw \
    -sOutputFile="$out/monops.pbm" "$job"
  "$monops" --pdf -o"$out/monops.pdf" "$in"
  grep -aq "/Filter /CCITTFaxDecode" "$out/monops.pdf" || {
    echo "compare.sh: the document for $in carries no Group 4 data" >&2
    exit 1
  }
  qpdf --check "$out/monops.pdf" >"$out/qpdf.log" 2>&1 || {
    echo "compare.sh: qpdf finds fault with the document for $in: $(cat "$out/qpdf.log")" >&2
    exit 1
  }
  gs -q -dNOPAUSE -dBATCH -dSAFER -r"$dpi" -sDEVICE=pbmraw -sOutputFile="$out/monops-pdf.pbm" \
    "$out/monops.pdf"
  cmp -s <(pamtopnm "$out/monops.pbm") <(pamtopnm "$out/monops-pdf.pbm") || {
    echo "compare.sh: the document for $in draws another bitmap than the plain job" >&2
    exit 1
  }
  rm -f "$out"/*.pbm "$out/monops-g4.ps" "$out/monops.pdf" "$out/qpdf.log"
  echo "verified $in --pdf: the same bitmap at $dpi dpi" >&2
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
pcxtopdf=$(dirname "$monops")/../pcxtopdf/pcxtopdf
pstops=/usr/lib/cups/filter/pstops
chain=0
[[ -x $pcxtops && -x $pstops ]] && chain=1
export PPD=$root/tests/data/cups/generic-ps.ppd

# The whole of CUPS's conversion to a driverless PWG raster printer (pwgrast.ppd, which ppdc
# makes from cups-filters' cupsfilters.drv: 600 dpi), by cupsfilter, on the 300 dpi page: with
# the filters' rules as installed (pcxtopdf, pdftopdf, gstoraster) and with the PostScript rule
# alone (pcxtops, gstopdf, pdftopdf, gstoraster: the route before pcxtopdf). Each in a CUPS
# tree of its own: the system's filters and data, the built filters and the rules.
cups=0
serverbin=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)
datadir=$(cups-config --datadir 2>/dev/null || echo /usr/share/cups)
if [[ -x $pcxtops && -x $pcxtopdf && -f $datadir/drv/cupsfilters.drv ]] &&
  command -v cupsfilter >/dev/null && command -v ppdc >/dev/null; then
  cups=1
  ppdc -d "$out/ppd" "$datadir/drv/cupsfilters.drv" >/dev/null
  cups_tree() {  # DIR CONVS
    local tree=$1 f
    mkdir -p "$tree/root" "$tree/bin/filter" "$tree/data/mime"
    for f in "$serverbin"/*; do [[ $(basename "$f") == filter ]] || ln -s "$f" "$tree/bin/"; done
    for f in "$serverbin"/filter/*; do
      case $(basename "$f") in pcxtops | pcxtopdf) ;; *) ln -s "$f" "$tree/bin/filter/" ;; esac
    done
    cp "$pcxtops" "$pcxtopdf" "$tree/bin/filter/"
    for f in "$datadir"/*; do [[ $(basename "$f") == mime ]] || ln -s "$f" "$tree/data/"; done
    for f in "$datadir"/mime/*; do
      case $(basename "$f") in monops.types | monops.convs) ;; *) cp "$f" "$tree/data/mime/" ;; esac
    done
    cp filter/monops.types "$tree/root/"
    cp "$2" "$tree/root/monops.convs"
    printf 'ServerRoot %s\nServerBin %s\nDataDir %s\n' "$tree/root" "$tree/bin" "$tree/data" \
      >"$tree/cups-files.conf"
  }
  cups_tree "$out/cups-pdf" filter/monops.convs
  grep -v pcxtopdf filter/monops.convs >"$out/postscript.convs"
  cups_tree "$out/cups-ps" "$out/postscript.convs"
  # Each route runs the filters it must, and both give the same raster.
  for route in pdf ps; do
    cupsfilter -c "$out/cups-$route/cups-files.conf" -p "$out/ppd/pwgrast.ppd" \
      -m image/pwg-raster "$inputs/page300.pcx" >"$out/cups-$route.pwg" 2>"$out/cups-$route.log"
  done
  grep -q 'INFO: pcxtopdf (PID' "$out/cups-pdf.log" && ! grep -q 'INFO: gstopdf (PID' "$out/cups-pdf.log" &&
    grep -q 'INFO: gstopdf (PID' "$out/cups-ps.log" && cmp -s "$out/cups-pdf.pwg" "$out/cups-ps.pwg" || {
    echo "compare.sh: the PDF and PostScript routes to the raster printer differ" >&2
    exit 1
  }
  rm -f "$out"/cups-*.pwg "$out"/cups-*.log
  echo "verified the raster printer's routes: pcxtopdf and pcxtops give the same raster" >&2
fi

table=$out/table
: >"$table"
declare -A cmd
tools=(monops monops-g4 monops-pdf netpbm g4tiff gm cat)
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
    [monops-pdf]="'$monops' --pdf -o$out/monops-pdf.ps $in"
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
  page_tools=("${tools[@]}")
  if ((cups)) && [[ $name == page300 ]]; then
    page_tools+=(cups-ps cups-pdf)
    for route in ps pdf; do
      cmd[cups-$route]="cupsfilter -c $out/cups-$route/cups-files.conf -p $out/ppd/pwgrast.ppd -m image/pwg-raster $in > $out/cups-$route.ps 2>/dev/null"
    done
  fi
  for t in "${page_tools[@]}"; do args+=(--prepare "rm -f $out/$t.ps" -n "$t" "${cmd[$t]}"); done
  hyperfine "${runs[@]}" --style none --export-csv "$out/$name.csv" "${args[@]}" >/dev/null
  for t in "${page_tools[@]}"; do
    # monops on its own; for a pipeline, the peak of its largest process.
    if [[ $t == monops* || $t == base-monops* ]]; then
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

# A fax received as a DCX file: 50 pages of 1728 x 2200 pixels at 204 x 196 dpi (the text page
# drawn at the fax resolution, 50 times), made a PDF document by monops and by img2pdf (which
# reads DCX files through Pillow). The document must hold the 50 pages, qpdf must find nothing,
# and a page drawn at 204 x 196 dpi must be the fax page.
if ((!quick)); then
  fax=$inputs/fax50.dcx
  if [[ ! -s $fax ]]; then
    echo "making $fax" >&2
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pcxmono -r204x196 -g1728x2200 -dFIXEDMEDIA \
      -sOutputFile="$out/fax1.pcx" bench/text_page.ps
    pages_in=()
    for _ in $(seq 50); do pages_in+=("$out/fax1.pcx"); done
    gm convert -units PixelsPerInch -density 204x196 "${pages_in[@]}" "$fax.tmp.dcx"
    mv "$fax.tmp.dcx" "$fax"
    rm -f "$out/fax1.pcx"
  fi
  "$monops" --pdf -o"$out/fax.pdf" "$fax"
  qpdf --check "$out/fax.pdf" >"$out/qpdf.log" 2>&1 || {
    echo "compare.sh: qpdf finds fault with the fax document: $(cat "$out/qpdf.log")" >&2
    exit 1
  }
  [[ $(qpdf --show-npages "$out/fax.pdf") == 50 ]] || {
    echo "compare.sh: the fax document does not hold 50 pages" >&2
    exit 1
  }
  gs -q -dNOPAUSE -dBATCH -dSAFER -r204x196 -dFirstPage=50 -dLastPage=50 -sDEVICE=pbmraw \
    -sOutputFile="$out/fax-pdf.pbm" "$out/fax.pdf"
  gm convert "$fax[49]" "$out/fax-gm.pbm"
  cmp -s <(pamtopnm "$out/fax-pdf.pbm") <(pamtopnm "$out/fax-gm.pbm") || {
    echo "compare.sh: the fax document's last page is not the fax page" >&2
    exit 1
  }
  # Onto A4, each page scaled into it: whole, 50 pages of A4.
  "$monops" --pdf --page-size=a4 --fit=into -o"$out/fax-a4.pdf" "$fax"
  qpdf --check "$out/fax-a4.pdf" >"$out/qpdf.log" 2>&1 &&
    [[ $(qpdf --show-npages "$out/fax-a4.pdf") == 50 ]] &&
    [[ $(grep -ac "/MediaBox \[0 0 595.27559 841.889763\]" "$out/fax-a4.pdf") == 50 ]] || {
    echo "compare.sh: the fax document on A4 is not 50 whole A4 pages" >&2
    exit 1
  }
  rm -f "$out"/fax*.pbm "$out/fax.pdf" "$out/fax-a4.pdf" "$out/qpdf.log"
  echo "verified $fax --pdf: 50 pages, the last one the fax page; on A4, 50 A4 pages" >&2
  echo "timing fax50" >&2
  hyperfine --warmup 1 --runs 5 --style none --export-csv "$out/fax50.csv" \
    --prepare "rm -f $out/monops-pdf.ps" -n monops-pdf "'$monops' --pdf -o$out/monops-pdf.ps $fax" \
    --prepare "rm -f $out/img2pdf.ps" -n img2pdf "img2pdf -o $out/img2pdf.ps $fax 2>/dev/null" \
    --prepare "rm -f $out/monops-pdf-a4.ps" -n monops-pdf-a4 \
    "'$monops' --pdf --page-size=a4 --fit=into -o$out/monops-pdf-a4.ps $fax" \
    --prepare "rm -f $out/img2pdf-a4.ps" -n img2pdf-a4 \
    "img2pdf -S A4 -f into -o $out/img2pdf-a4.ps $fax 2>/dev/null" \
    >/dev/null
  for t in monops-pdf img2pdf monops-pdf-a4 img2pdf-a4; do
    if [[ $t == monops-pdf ]]; then
      rss=$(peak_rss_kb "$monops" --pdf -o"$out/monops-pdf.ps" "$fax")
    elif [[ $t == monops-pdf-a4 ]]; then
      rss=$(peak_rss_kb "$monops" --pdf --page-size=a4 --fit=into -o"$out/monops-pdf-a4.ps" "$fax")
    elif [[ $t == img2pdf-a4 ]]; then
      rss=$(peak_rss_kb sh -c "img2pdf -S A4 -f into -o $out/img2pdf-a4.ps $fax 2>/dev/null")
    else
      rss=$(peak_rss_kb sh -c "img2pdf -o $out/img2pdf.ps $fax 2>/dev/null")
    fi
    size=$(stat -c %s "$out/$t.ps")
    awk -F, -v t="$t" -v rss="$rss" -v size="$size" \
      '$1 == t {print "fax50", t, $4, $7, $8, rss, size}' "$out/fax50.csv" >>"$table"
  done
  rm -f "$out"/*.ps
fi

# Many faxes: 1,000 small ones (3 pages of 1728 x 2200 at 204 x 196 dpi each, links to one
# DCX file) made a document each by --output-dir on every core, by xargs -P running monops
# --pdf once a file, and by a serial loop; and 100 faxes of 20 pages made one document, against
# the sum of the single documents (a serial loop). Every document is checked against the
# single run's bytes before anything is timed.
if ((!quick)); then
  many=$inputs/many3
  long=$inputs/many20
  if [[ ! -s $many/f1000.dcx || ! -s $long/g100.dcx ]]; then
    echo "making $many and $long" >&2
    rm -rf "$many" "$long"
    mkdir -p "$many" "$long"
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pcxmono -r204x196 -g1728x2200 -dFIXEDMEDIA \
      -sOutputFile="$out/fax1.pcx" bench/text_page.ps
    gm convert -units PixelsPerInch -density 204x196 "$out/fax1.pcx" "$out/fax1.pcx" \
      "$out/fax1.pcx" "$out/fax3.dcx"
    pages_in=()
    for _ in $(seq 20); do pages_in+=("$out/fax1.pcx"); done
    gm convert -units PixelsPerInch -density 204x196 "${pages_in[@]}" "$out/fax20.dcx"
    for i in $(seq 1000); do ln "$out/fax3.dcx" "$many/f$i.dcx"; done
    for i in $(seq 100); do ln "$out/fax20.dcx" "$long/g$i.dcx"; done
    rm -f "$out"/fax1.pcx "$out"/fax3.dcx "$out"/fax20.dcx
  fi
  cores=$(nproc)
  dir=$out/dir
  rm -rf "$dir" && mkdir -p "$dir"
  "$monops" --pdf --output-dir="$dir" -- "$many"/*.dcx 2>/dev/null
  for n in f1 f500 f1000; do
    "$monops" --pdf -o"$out/single.pdf" -- "$many/$n.dcx"
    cmp -s "$dir/$n.pdf" "$out/single.pdf" || {
      echo "compare.sh: $dir/$n.pdf is not the single run's document" >&2
      exit 1
    }
  done
  [[ $(ls "$dir" | wc -l) == 1000 ]] || { echo "compare.sh: --output-dir made no 1,000 files" >&2; exit 1; }
  "$monops" --pdf -o"$out/one.pdf" -- "$long"/*.dcx
  [[ $(qpdf --show-npages "$out/one.pdf") == 2000 ]] || {
    echo "compare.sh: the document of 100 faxes does not hold 2,000 pages" >&2
    exit 1
  }
  qpdf --check "$out/one.pdf" >/dev/null 2>&1 || { echo "compare.sh: qpdf finds fault with the document of 100 faxes" >&2; exit 1; }
  echo "verified --output-dir over $many and one document of $long" >&2
  echo "timing many3 and many20" >&2
  hyperfine --warmup 1 --runs 3 --style none --export-csv "$out/many3.csv" \
    --prepare "rm -rf $dir && mkdir $dir" -n monops-dir \
    "'$monops' --pdf --output-dir=$dir -- $many/*.dcx 2>/dev/null" \
    --prepare "rm -f $many/*.pdf" -n xargs-P \
    "ls $many/*.dcx | xargs -P$cores -I{} '$monops' --pdf -o{}.pdf -- {}" \
    --prepare "rm -f $many/*.pdf" -n serial \
    "for f in $many/*.dcx; do '$monops' --pdf -o\$f.pdf -- \$f; done" \
    >/dev/null
  rm -f "$many"/*.pdf
  # A report ends with status 1 (it is no job): its peak is the process's own.
  rss_base=$(peak_rss_kb "$monops" -d -- "$many/f1.dcx" || true)
  rm -rf "$dir" && mkdir "$dir"
  rss_dir=$(peak_rss_kb "$monops" --pdf --output-dir="$dir" -- "$many"/*.dcx)
  for t in monops-dir xargs-P serial; do
    rss=""; [[ $t == monops-dir ]] && rss=$rss_dir
    awk -F, -v t="$t" -v rss="${rss:-0}" \
      '$1 == t {print "many3", t, $4, $7, $8, rss, 0}' "$out/many3.csv" >>"$table"
  done
  echo "many3 monops-d 0 0 0 $rss_base 0" >>"$table"
  hyperfine --warmup 1 --runs 5 --style none --export-csv "$out/many20.csv" \
    --prepare "rm -f $out/one.pdf" -n monops-one "'$monops' --pdf -o$out/one.pdf -- $long/*.dcx" \
    --prepare "rm -f $long/*.pdf" -n singles \
    "for f in $long/*.dcx; do '$monops' --pdf -o\$f.pdf -- \$f; done" \
    >/dev/null
  rss_one=$(peak_rss_kb "$monops" --pdf -o"$out/one.pdf" -- "$long"/*.dcx)
  for t in monops-one singles; do
    rss=0; [[ $t == monops-one ]] && rss=$rss_one
    awk -F, -v t="$t" -v rss="$rss" -v size="$(stat -c %s "$out/one.pdf")" \
      '$1 == t {print "many20", t, $4, $7, $8, rss, t == "monops-one" ? size : 0}' \
      "$out/many20.csv" >>"$table"
  done
  rm -rf "$dir" "$long"/*.pdf "$out/one.pdf" "$out/single.pdf"
  echo "cores $cores" >"$out/cores"
fi

echo
echo "| input | tool | median s | min s | max s | peak RSS MB | output KB | ratio to monops |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
awk '
  { n++; name[n] = $1; tool[n] = $2; med[n] = $3; lo[n] = $4; hi[n] = $5; rss[n] = $6
    size[n] = $7
    if ($2 == "monops" || ($1 == "fax50" && $2 == "monops-pdf") || $2 == "monops-dir" ||
        $2 == "monops-one") base[$1] = $3 }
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
# every page, the plain job's within 0.5 MB across them. On the 1200 dpi page the filter's
# Level 2 job at most 1.5 times its Level 1 job, and the chain with compressed data at least 1.5
# times faster than with hexadecimal data. The document of the 1200 dpi page in at most 1.3
# times the plain job's time, of every page at most 1.05 times libtiff's Group 4 TIFF and 2 KB,
# of the poster in at most 8 MB; the fax's in at most 1/20 of img2pdf's time, also onto A4
# (--page-size=a4 --fit=into against img2pdf -S A4 -f into). The 300 dpi page
# through cupsfilter to the raster printer at least 1.7 times faster through pcxtopdf than
# through pcxtops and gstopdf. --output-dir over the 1,000 faxes at least 1.5 times faster than
# xargs -P and 0.6 x cores times faster than a serial loop, its peak at most 2 MB a thread above
# -d; the document of 100 faxes of 20 pages in at most 1.1 times the single documents' time and
# 8 MB.
awk -v cores="$(nproc)" '
  { t[$1 " " $2] = $3; sz[$1 " " $2] = $7; mem[$1 " " $2] = $6 }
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
    if ("page300 cups-pdf" in t) {
      p = t["page300 cups-pdf"]; ok7 = p <= t["page300 cups-ps"] / 1.7
      printf "page300: cupsfilter to PWG raster %.4f s through pcxtopdf, through pcxtops / 1.7 = %.4f s %s\n",
        p, t["page300 cups-ps"] / 1.7, ok7 ? "ok" : "MISSED"
      if (!ok7) fail = 1
    }
    if ("page1200 chain-g4" in t) {
      check("page1200 filter-l2 against 1.5 x filter-l1", t["page1200 filter-l2"],
            1.5 * t["page1200 filter-l1"])
      check("page1200 chain-g4 against chain-hex / 1.5", t["page1200 chain-g4"],
            t["page1200 chain-hex"] / 1.5)
    }
    if ("page1200 monops-pdf" in t) {
      d = t["page1200 monops-pdf"]; ok7 = d <= 1.3 * t["page1200 monops"]
      printf "page1200: monops --pdf %.4f s, 1.3 x monops = %.4f s %s\n", d,
        1.3 * t["page1200 monops"], ok7 ? "ok" : "MISSED"
      if (!ok7) fail = 1
    }
    n = split("page300 page1200 poster", all, " ")
    for (i = 1; i <= n; i++) {
      p = all[i]
      if (!((p " monops-pdf") in sz)) continue
      ok8 = sz[p " monops-pdf"] <= 1.05 * sz[p " g4tiff"] + 2048
      printf "%s: document %d bytes, 1.05 x Group 4 TIFF + 2 KB = %d bytes %s\n", p,
        sz[p " monops-pdf"], 1.05 * sz[p " g4tiff"] + 2048, ok8 ? "ok" : "MISSED"
      if (!ok8) fail = 1
    }
    if ("poster monops-pdf" in mem) {
      ok9 = mem["poster monops-pdf"] <= 8192
      printf "poster: monops --pdf peak %.2f MB, at most 8 MB %s\n", mem["poster monops-pdf"] / 1024,
        ok9 ? "ok" : "MISSED"
      if (!ok9) fail = 1
    }
    if ("fax50 monops-pdf" in t) {
      f = t["fax50 monops-pdf"]; ok10 = f <= t["fax50 img2pdf"] / 20
      printf "fax50: monops --pdf %.4f s, img2pdf / 20 = %.4f s %s\n", f, t["fax50 img2pdf"] / 20,
        ok10 ? "ok" : "MISSED"
      if (!ok10) fail = 1
    }
    if ("many3 monops-dir" in t) {
      d = t["many3 monops-dir"]
      check("many3 --output-dir against xargs -P / 1.5", d, t["many3 xargs-P"] / 1.5)
      check("many3 --output-dir against serial / (0.6 x " cores ")", d,
            t["many3 serial"] / (0.6 * cores))
      okm = mem["many3 monops-dir"] - mem["many3 monops-d"] <= 2048 * cores
      printf "many3: --output-dir peak %.2f MB, -d %.2f MB, at most 2 MB x %d threads above %s\n",
        mem["many3 monops-dir"] / 1024, mem["many3 monops-d"] / 1024, cores, okm ? "ok" : "MISSED"
      if (!okm) fail = 1
      check("many20 one document against 1.1 x the single documents", t["many20 monops-one"],
            1.1 * t["many20 singles"])
      oko = mem["many20 monops-one"] <= 8192
      printf "many20: one document peak %.2f MB, at most 8 MB %s\n", mem["many20 monops-one"] / 1024,
        oko ? "ok" : "MISSED"
      if (!oko) fail = 1
    }
    if ("fax50 monops-pdf-a4" in t) {
      f = t["fax50 monops-pdf-a4"]; ok11 = f <= t["fax50 img2pdf-a4"] / 20
      printf "fax50: monops --pdf --page-size=a4 --fit=into %.4f s, img2pdf -S A4 -f into / 20 = %.4f s %s\n",
        f, t["fax50 img2pdf-a4"] / 20, ok11 ? "ok" : "MISSED"
      if (!ok11) fail = 1
    }
    ok3 = hi <= 4096; ok4 = hi - lo <= 512
    printf "memory: peak %.2f MB %s, spread %.2f MB %s\n", hi / 1024, ok3 ? "ok" : "MISSED",
      (hi - lo) / 1024, ok4 ? "ok" : "MISSED"
    if (!ok3 || !ok4) fail = 1
    exit fail
  }' "$table"
