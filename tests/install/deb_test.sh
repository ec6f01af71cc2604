#!/usr/bin/env bash
# cpack -G DEB makes the Debian packages of the installed layout: monops (the program, its
# prolog and manual page, no libcups) and, with the CUPS filters built, the filters' package
# (pcxtops and pcxtopdf in CUPS's server bin, their rules, pcxtops.8 and its link pcxtopdf.8),
# which depends on monops and libcups2,
# recommends cups-filters, and carries maintainer scripts that reload a running cupsd and do
# nothing without one. Each holds exactly its files; lintian finds no error and no warning in
# either; unpacked into an empty root with dpkg -x, the binary converts the sample exactly as
# the build tree does.
# Usage: deb_test.sh BUILD_DIR BUILD_TREE_BINARY SOURCE_DIR VERSION FILTER_BUILT(0|1)
#                    [CUPS_SERVERBIN CUPS_DATADIR CUPS_PACKAGE]
# Exits 77 (skipped) when cpack or the dpkg tools are missing.
set -euo pipefail
build=$1 built_binary=$2 source=$3 version=$4 filter=${5:-0}
cups_serverbin=${6:-/usr/lib/cups} cups_datadir=${7:-/usr/share/cups} cups_package=${8:-monops-cups}
# CUPS's folders given relative (a cache override) are taken under the packages' prefix.
[[ $cups_serverbin == /* ]] || cups_serverbin=/usr/$cups_serverbin
[[ $cups_datadir == /* ]] || cups_datadir=/usr/$cups_datadir
sample=$source/samples/text_r300.pcx
for tool in cpack dpkg dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
. "$(dirname "$0")/common.sh"

# The packages are made outside the build tree, which stays as it was.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$scratch/package/monops_${version}_${arch}.deb
cups_deb=$scratch/package/${cups_package}_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$scratch/package")"
if ((filter)); then
  [[ -f $cups_deb ]] || fail "no $(basename "$cups_deb"): $(ls "$scratch/package")"
  [[ $(ls "$scratch/package"/*.deb | wc -l) == 2 ]] || fail "not two packages: $(ls "$scratch/package")"
else
  [[ $(ls "$scratch/package"/*.deb | wc -l) == 1 ]] || fail "not one package: $(ls "$scratch/package")"
fi

field() { dpkg-deb --field "$1" "$2"; }
# contents DEB: the files and links it installs, one a line, as /usr/...
contents() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's/^\.//' | sort; }
# expect_contents DEB FILE...: the package installs exactly these files.
expect_contents() {
  local package=$1
  shift
  contents "$package" >"$scratch/contents"
  printf '%s\n' "$@" | sort >"$scratch/expected"
  diff "$scratch/expected" "$scratch/contents" >"$scratch/contents.diff" ||
    fail "$(basename "$package") does not hold its files (< missing, > unexpected): $(cat "$scratch/contents.diff")"
}

[[ $(field "$deb" Package) == monops ]] || fail "Package: $(field "$deb" Package)"
[[ $(field "$deb" Version) == "$version" ]] || fail "Version: $(field "$deb" Version)"
[[ $(field "$deb" Architecture) == "$arch" ]] || fail "Architecture: $(field "$deb" Architecture)"
[[ $(field "$deb" Depends) == *libc6* ]] || fail "Depends does not name libc6: $(field "$deb" Depends)"
[[ $(field "$deb" Depends) != *cups* ]] || fail "monops depends on CUPS: $(field "$deb" Depends)"
[[ $(field "$deb" Maintainer) == *'<'*@*'>' ]] || fail "Maintainer has no address: $(field "$deb" Maintainer)"
[[ $(field "$deb" Description) == *'the program, its PostScript prolog and its manual page'* ]] ||
  fail "monops' description does not say what it holds: $(field "$deb" Description)"
# The README's pages (docs/*.md) beside its picture.
readme_pages=()
for page in "$source"/docs/*.md; do
  readme_pages+=("/usr/share/doc/monops/docs/${page##*/}")
done
expect_contents "$deb" /usr/bin/monops /usr/share/monops/monops.ps /usr/share/man/man1/monops.1.gz \
  /usr/share/doc/monops/README.md /usr/share/doc/monops/docs/text_r300.png "${readme_pages[@]}" \
  /usr/share/doc/monops/copyright /usr/share/doc/monops/changelog.gz

if ((filter)); then
  [[ $(field "$cups_deb" Package) == "$cups_package" ]] || fail "Package: $(field "$cups_deb" Package)"
  [[ $(field "$cups_deb" Version) == "$version" ]] || fail "Version: $(field "$cups_deb" Version)"
  depends=$(field "$cups_deb" Depends)
  [[ $depends == *"monops (= $version)"* ]] || fail "$cups_package does not depend on monops: $depends"
  if command -v dpkg-shlibdeps >/dev/null; then
    [[ $depends == *libcups2* ]] || fail "$cups_package's Depends does not name libcups2: $depends"
  fi
  [[ $(field "$cups_deb" Recommends) == *cups-filters* ]] ||
    fail "$cups_package does not recommend cups-filters: $(field "$cups_deb" Recommends)"
  [[ $(field "$cups_deb" Description) == *'the filters, the CUPS rules'* ]] ||
    fail "$cups_package's description does not say what it holds: $(field "$cups_deb" Description)"
  expect_contents "$cups_deb" "$cups_serverbin/filter/pcxtops" "$cups_serverbin/filter/pcxtopdf" \
    "$cups_datadir/mime/monops.types" "$cups_datadir/mime/monops.convs" \
    /usr/share/man/man8/pcxtops.8.gz /usr/share/man/man8/pcxtopdf.8.gz \
    "/usr/share/doc/$cups_package/copyright" "/usr/share/doc/$cups_package/changelog.gz"

  # The maintainer scripts, run with a stand-in for invoke-rc.d that logs what it is asked:
  # a force-reload of cups after configure and remove, only while cupsd runs.
  dpkg-deb --control "$cups_deb" "$scratch/control"
  for script in postinst postrm; do
    [[ -x $scratch/control/$script ]] || fail "$cups_package has no executable $script"
    cmp "$source/docs/debian/$cups_package/$script" "$scratch/control/$script" ||
      fail "the packaged $script differs from the source"
    sh -n "$scratch/control/$script" || fail "$script is not valid sh"
  done
  if [[ -x /etc/init.d/cups || -e /lib/systemd/system/cups.service ]]; then
    mkdir "$scratch/fake"
    cat >"$scratch/fake/invoke-rc.d" <<'FAKE'
#!/bin/sh
echo "$*" >>"$INVOKE_LOG"
case "$*" in *status*) exit "$CUPS_STATUS" ;; esac
exit "$RELOAD_STATUS"
FAKE
    chmod +x "$scratch/fake/invoke-rc.d"
    # run_script SCRIPT ARG CUPSD_RUNNING(0|1) RELOAD_STATUS: prints the calls made, one a line.
    run_script() {
      local log=$scratch/invoke.log cups_status=3
      ((${3})) && cups_status=0
      : >"$log"
      PATH=$scratch/fake:$PATH INVOKE_LOG=$log CUPS_STATUS=$cups_status RELOAD_STATUS=$4 \
        sh "$scratch/control/$1" "$2" >"$scratch/script.out" 2>&1 ||
        fail "$1 $2 failed: $(cat "$scratch/script.out")"
      tr '\n' ';' <"$log"
    }
    check() {  # check SCRIPT ARG RUNNING RELOAD_STATUS EXPECTED_CALLS
      local calls
      calls=$(run_script "$1" "$2" "$3" "$4")
      [[ $calls == "$5" ]] || fail "$1 $2 with cupsd running=$3 made the calls '$calls', not '$5'"
    }
    check postinst configure 1 0 '--quiet cups status;cups force-reload;'
    check postinst configure 0 0 '--quiet cups status;'
    check postinst abort-upgrade 1 0 ''
    check postrm remove 1 0 '--quiet cups status;cups force-reload;'
    check postrm remove 0 0 '--quiet cups status;'
    check postrm purge 1 0 ''
    check postrm upgrade 1 0 ''
    # A reload that fails leaves the package installed, with a word to restart cups.
    check postinst configure 1 1 '--quiet cups status;cups force-reload;'
    grep -q 'restart cups' "$scratch/script.out" || fail "a failed reload says nothing: $(cat "$scratch/script.out")"
  else
    echo "cups is not installed: maintainer scripts checked without running them"
  fi
fi

root=$scratch/root
dpkg -x "$deb" "$root"
cmp "$source/postscript/monops.ps" "$root/usr/share/monops/monops.ps" || fail "packaged prolog differs"
for page in "$source"/README.md "$source"/docs/*.md; do
  page=${page#"$source"/}
  cmp "$source/$page" "$root/usr/share/doc/monops/$page" || fail "packaged $page differs"
done
gzip -dc "$root/usr/share/man/man1/monops.1.gz" | cmp "$source/docs/monops.1" - ||
  fail "packaged manual page differs"
if ((filter)); then
  dpkg -x "$cups_deb" "$root"
  cmp "$source/pcxtops/monops.types" "$root$cups_datadir/mime/monops.types" || fail "packaged monops.types differs"
  cmp "$source/pcxtops/monops.convs" "$root$cups_datadir/mime/monops.convs" || fail "packaged monops.convs differs"
  gzip -dc "$root/usr/share/man/man8/pcxtops.8.gz" | cmp "$source/docs/pcxtops.8" - ||
    fail "packaged filter manual page differs"
  [[ $(readlink "$root/usr/share/man/man8/pcxtopdf.8.gz") == pcxtops.8.gz ]] ||
    fail "pcxtopdf.8.gz is not a link to pcxtops.8.gz"
  for program in pcxtops pcxtopdf; do
    [[ -x $root$cups_serverbin/filter/$program ]] || fail "the packaged $program is not executable"
  done
fi

# Debian's own checker: no error, and no warning at all, in either package.
if command -v lintian >/dev/null; then
  for package in "$deb" $( ((filter)) && echo "$cups_deb"); do
    lintian --allow-root "$package" >"$scratch/lintian.log" 2>&1 || true
    if grep -E '^[EW]: ' "$scratch/lintian.log"; then
      fail "lintian on $(basename "$package"): $(cat "$scratch/lintian.log")"
    fi
  done
else
  echo "lintian not installed: package contents checked without it"
fi

if command -v readelf >/dev/null && readelf -d "$root/usr/bin/monops" | grep -q 'libcups'; then
  fail "the packaged monops links libcups"
fi

reference_job "$scratch/reference.ps"

mkdir "$scratch/elsewhere"
expect_job "$scratch/elsewhere" "$root/usr/bin/monops" "$scratch/reference.ps"

echo "the packages unpack to a working monops$( ((filter)) && echo " and its CUPS filter")"
