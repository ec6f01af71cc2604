#!/usr/bin/env bash
# cmake --install, staged with DESTDIR under a prefix given at install time, gives the
# documented layout and nothing else: the program's and the library's files under the prefix,
# the CUPS filter and its rules in CUPS's own folders whatever the prefix. The installed
# binary, started from
# an unrelated directory, finds its prolog under share/monops and converts the sample exactly
# as the build tree does, also after the whole tree has been moved elsewhere. The install
# page's list of installed files (docs/install.md) names every one, and the installed README
# and its pages (docs/*.md) link to each other as in the sources.
# With the Python module built (MONOPS_PYTHON_DIR names its folder under the prefix), the
# module and its stubs there, where python3 finds them under /usr/local, converting the sample as
# the program does.
# With the CUPS filters built, CUPS's cupsfilter, using only the installed filters and rules (and
# no prolog file anywhere), prints the sample (named without an extension) at its natural size
# in the middle of a Letter page, as a PostScript job through pcxtops and as a PDF document
# through pcxtopdf.
# Usage: install_test.sh BUILD_DIR BUILD_TREE_BINARY SOURCE_DIR FILTER_BUILT(0|1)
#                        [CUPS_SERVERBIN CUPS_DATADIR CUPS_PACKAGE]
set -euo pipefail
build=$1 built_binary=$2 source=$3 filter=${4:-0}
cups_serverbin=${5:-} cups_datadir=${6:-} cups_package=${7:-}
sample=$source/samples/text_r300.pcx
. "$(dirname "$0")/common.sh"

stage=$scratch/stage
prefix=/opt/monops
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
  fail "cmake --install failed: $(cat "$scratch/install.log")"
root=$stage$prefix
# CUPS's folders given relative (a cache override) are taken under the prefix.
[[ -z $cups_serverbin || $cups_serverbin == /* ]] || cups_serverbin=$prefix/$cups_serverbin
[[ -z $cups_datadir || $cups_datadir == /* ]] || cups_datadir=$prefix/$cups_datadir

# Every installed file, and what it must hold (empty: checked below or only present).
declare -A installed=(
  [$prefix/bin/monops]=
  [$prefix/share/monops/monops.ps]=$source/postscript/monops.ps
  [$prefix/share/man/man1/monops.1.gz]=
  [$prefix/share/doc/monops/README.md]=$source/README.md
  [$prefix/share/doc/monops/copyright]=$source/docs/debian/copyright
  [$prefix/share/doc/monops/changelog.gz]=
  [$prefix/share/doc/monops/docs/text_r300.png]=$source/docs/text_r300.png
)
# The pages the README links to, beside its picture.
for page in "$source"/docs/*.md; do
  installed+=([$prefix/share/doc/monops/docs/${page##*/}]=$page)
done
if ((filter)); then
  installed+=(
    [$cups_serverbin/filter/pcxtops]=
    [$cups_serverbin/filter/pcxtopdf]=
    [$cups_datadir/mime/monops.types]=$source/filter/monops.types
    [$cups_datadir/mime/monops.convs]=$source/filter/monops.convs
    [$prefix/share/man/man8/pcxtops.8.gz]=
    [$prefix/share/man/man8/pcxtopdf.8.gz]=
    [$prefix/share/doc/$cups_package/copyright]=$source/docs/debian/copyright
    [$prefix/share/doc/$cups_package/changelog.gz]=
  )
fi
# The library for other projects (component devel): the public headers as the sources hold
# them, the static libraries and the CMake package (its targets file named after the build type).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
while IFS= read -r header; do
  installed+=([$prefix/include/$header]=$source/include/$header)
done < <(cd "$source/include" && find monops -type f)
for layer in io pcx postscript pdf codec driver; do
  installed+=([$prefix/$libdir/libmonops_$layer.a]=)
done
build_type=${build_type:-noconfig}
for name in monopsConfig monopsConfigVersion monopsTargets "monopsTargets-${build_type,,}"; do
  installed+=([$prefix/$libdir/cmake/monops/$name.cmake]=)
done
# The Python module (component python), from the environment: its folder under the prefix, its
# file's name, the interpreter it was built for.
python_dir=${MONOPS_PYTHON_DIR:-}
if [[ -n $python_dir ]]; then
  installed+=(
    [$prefix/$python_dir/$MONOPS_PYTHON_MODULE]=
    [$prefix/$python_dir/monops.pyi]=$source/python/monops.pyi
    [$prefix/share/doc/python3-monops/copyright]=$source/docs/debian/copyright
    [$prefix/share/doc/python3-monops/changelog.gz]=
  )
fi
for file in "${!installed[@]}"; do
  [[ -f $stage$file ]] || fail "$file not installed"
  original=${installed[$file]}
  [[ -z $original ]] || cmp "$original" "$stage$file" || fail "$file differs from $original"
done
(cd "$stage" && find . ! -type d | sed 's/^\.//' | sort) >"$scratch/files"
printf '%s\n' "${!installed[@]}" | sort >"$scratch/expected"
diff "$scratch/expected" "$scratch/files" >"$scratch/files.diff" ||
  fail "the install is not the documented layout (< missing, > unexpected): $(cat "$scratch/files.diff")"

# The install page's list of installed files names each file: under the prefix by its
# relative name, the CUPS files by their Debian folders.
sed -n '/^## Installed files$/,/^## /p' "$source/docs/install.md" >"$scratch/installed-files"
[[ -s $scratch/installed-files ]] || fail "docs/install.md has no section '## Installed files'"
for file in "${!installed[@]}"; do
  case $file in
    "$cups_serverbin"/filter/*) named=/usr/lib/cups${file#"$cups_serverbin"} ;;
    "$cups_datadir"/mime/*) named=/usr/share/cups${file#"$cups_datadir"} ;;
    "$prefix"/include/monops/*) named=include/monops/ ;;
    "$prefix/$libdir"/cmake/monops/monopsTargets-*) named=lib/cmake/monops/monopsTargets-CONFIG.cmake ;;
    "$prefix/$python_dir"/monops.*.so) named=lib/python3.N/dist-packages/monops.cpython-3N-ARCH.so ;;
    "$prefix/$python_dir"/*) named=lib/python3.N/dist-packages/${file##*/} ;;
    "$prefix/$libdir"/*) named=lib/${file#"$prefix/$libdir"/} ;;
    *) named=${file#"$prefix"/} ;;
  esac
  grep -qF "\`$named\`" "$scratch/installed-files" ||
    fail "the section 'Installed files' of docs/install.md does not name $named"
done

if [[ -n $python_dir ]]; then
  # Under /usr/local, the folder is one python3 reads its modules from.
  "$MONOPS_PYTHON_INTERPRETER" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' \
    "/usr/local/$python_dir" || fail "/usr/local/$python_dir is not on $MONOPS_PYTHON_INTERPRETER's path"
fi

# The installed pages' links to each other and to the picture still lead somewhere.
bash "$(dirname "$0")/doc_links_test.sh" "$root/share/doc/monops" --installed >"$scratch/links.log" 2>&1 ||
  fail "the installed documentation: $(cat "$scratch/links.log")"

[[ -x $root/bin/monops ]] || fail "bin/monops is not executable"
gzip -dc "$root/share/man/man1/monops.1.gz" | cmp "$source/docs/monops.1" - ||
  fail "share/man/man1/monops.1.gz does not hold the manual page"
if command -v readelf >/dev/null && readelf -d "$root/bin/monops" | grep -q 'libcups'; then
  fail "bin/monops links libcups"
fi

# The job the build tree writes, from a directory without a prolog of its own.
reference_job "$scratch/reference.ps"

mkdir "$scratch/elsewhere"
expect_job "$scratch/elsewhere" "$root/bin/monops" "$scratch/reference.ps"

if [[ -n $python_dir ]]; then
  expect_module "$root/$python_dir" "$scratch/reference.ps"
fi

# The installed program's report works without a prolog at all.
status=$(run_in "$scratch/elsewhere" "$scratch/report.txt" "$root/bin/monops" -d text_r300)
[[ $status == 1 ]] || fail "-d exited with $status, not 1"
grep -aq $'^Image from (0, 0) to (1274, 824) pixels.\r$' "$scratch/report.txt" ||
  fail "-d did not describe the sample: $(cat "$scratch/report.txt")"

# The tree still works once moved: the prolog is found relative to the binary.
mv "$root" "$scratch/moved"
root=$scratch/moved
expect_job "$scratch/elsewhere" "$root/bin/monops" "$scratch/reference.ps"

# Without its prolog file the installed program cannot write a job.
rm "$root/share/monops/monops.ps"
status=$(run_in "$scratch/elsewhere" "$scratch/none.ps" "$root/bin/monops" text_r300)
[[ $status == 1 ]] || fail "without its prolog the installed binary exited with $status"
[[ $(cat "$scratch/none.ps.err") == "Unable to open PostScript header file 'monops.ps'"$'\r' ]] ||
  fail "without its prolog: $(cat "$scratch/none.ps.err")"
[[ ! -s $scratch/none.ps ]] || fail "without its prolog the installed binary wrote a job"

if ((filter)); then
  filter_bin=$stage$cups_serverbin/filter/pcxtops
  pdf_filter_bin=$stage$cups_serverbin/filter/pcxtopdf
  [[ -x $filter_bin ]] || fail "$cups_serverbin/filter/pcxtops is not executable"
  [[ -x $pdf_filter_bin ]] || fail "$cups_serverbin/filter/pcxtopdf is not executable"
  [[ $(readlink "$root/share/man/man8/pcxtopdf.8.gz") == pcxtops.8.gz ]] ||
    fail "share/man/man8/pcxtopdf.8.gz is not a link to pcxtops.8.gz"
  gzip -dc "$root/share/man/man8/pcxtops.8.gz" | cmp "$source/docs/pcxtops.8" - ||
    fail "share/man/man8/pcxtops.8.gz does not hold the filter's manual page"
fi

if ((filter)) && command -v cupsfilter >/dev/null && command -v gs >/dev/null; then
  # A CUPS tree of the installed rules and filters beside the system's own filters and data,
  # without what an installed monops put there. No prolog file is left anywhere in the stage.
  serverbin=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)
  datadir=$(cups-config --datadir 2>/dev/null || echo /usr/share/cups)
  tree=$scratch/cups
  mkdir -p "$tree/bin/filter" "$tree/data/mime"
  for f in "$serverbin"/*; do
    [[ $(basename "$f") == filter ]] || ln -s "$f" "$tree/bin/"
  done
  for f in "$serverbin"/filter/*; do
    case $(basename "$f") in pcxtops | pcxtopdf) ;; *) ln -s "$f" "$tree/bin/filter/" ;; esac
  done
  cp "$filter_bin" "$pdf_filter_bin" "$tree/bin/filter/"
  for f in "$datadir"/*; do
    [[ $(basename "$f") == mime ]] || ln -s "$f" "$tree/data/"
  done
  for f in "$datadir"/mime/*; do
    case $(basename "$f") in monops.types | monops.convs) ;; *) cp "$f" "$tree/data/mime/" ;; esac
  done
  printf 'ServerRoot %s\nServerBin %s\nDataDir %s\n' \
    "$stage$cups_datadir/mime" "$tree/bin" "$tree/data" >"$tree/cups-files.conf"
  cp "$sample" "$scratch/elsewhere/scan"
  (cd "$scratch/elsewhere" && cupsfilter -c "$tree/cups-files.conf" \
     -m application/vnd.cups-postscript scan >"$scratch/cups.ps" 2>"$scratch/cups.err") ||
    fail "cupsfilter failed: $(cat "$scratch/cups.err")"
  grep -q 'pcxtops (PID' "$scratch/cups.err" || fail "cupsfilter did not run pcxtops: $(cat "$scratch/cups.err")"
  (cd "$scratch/elsewhere" && cupsfilter -c "$tree/cups-files.conf" \
     -m application/pdf scan >"$scratch/cups.pdf" 2>"$scratch/cups-pdf.err") ||
    fail "cupsfilter to PDF failed: $(cat "$scratch/cups-pdf.err")"
  grep -q 'pcxtopdf (PID' "$scratch/cups-pdf.err" ||
    fail "cupsfilter did not run pcxtopdf: $(cat "$scratch/cups-pdf.err")"
  # 1275 x 825 pixels at 300 dpi: 306 x 198 points, centred on 612 x 792.
  for document in cups.ps cups.pdf; do
    ink=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "$scratch/$document" 2>&1 | sed -n 's/^%%HiResBoundingBox: //p')
    read -r l b r t <<<"$ink"
    awk -v l="$l" -v b="$b" -v r="$r" -v t="$t" 'function off(a, w) { return a - w > 1 || w - a > 1 }
      BEGIN { exit off(l, 153) || off(b, 297) || off(r, 459) || off(t, 495) }' ||
      fail "cupsfilter's $document has the picture at $ink, not 153 297 459 495"
  done
fi

echo "installed layout staged under $stage converts the sample"
