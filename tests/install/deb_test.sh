#!/usr/bin/env bash
# cpack -G DEB makes a package of the installed layout; unpacked into an empty root with
# dpkg -x, its binary converts the sample exactly as the build tree does.
# With the CUPS filter built, the package carries it and its rules, and depends on libcups
# through the filter only.
# Usage: deb_test.sh BUILD_DIR BUILD_TREE_BINARY SOURCE_DIR VERSION FILTER_BUILT(0|1)
# Exits 77 (skipped) when cpack or the dpkg tools are missing.
set -euo pipefail
build=$1 built_binary=$2 source=$3 version=$4 filter=${5:-0}
sample=$source/samples/text_r300.pcx
for tool in cpack dpkg dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool not found: skipped"; exit 77; }
done
. "$(dirname "$0")/common.sh"

# The package is made outside the build tree, which stays as it was.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$scratch/package/monops_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$scratch/package")"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == monops ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Depends) == *libc6* ]] || fail "Depends does not name libc6: $(field Depends)"

dpkg-deb --contents "$deb" | awk '{ print $NF }' >"$scratch/contents"
for file in usr/bin/monops usr/share/monops/monops.ps usr/share/man/man1/monops.1.gz \
            usr/share/doc/monops/README.md usr/share/doc/monops/docs/text_r300.png \
            usr/share/doc/monops/copyright usr/share/doc/monops/changelog.gz; do
  grep -qx "./$file" "$scratch/contents" || fail "the package lacks /$file"
done
if ((filter)); then
  for file in usr/lib/cups/filter/pcxtops usr/share/cups/mime/monops.types \
              usr/share/cups/mime/monops.convs usr/share/man/man8/pcxtops.8.gz; do
    grep -qx "./$file" "$scratch/contents" || fail "the package lacks /$file"
  done
  if command -v dpkg-shlibdeps >/dev/null; then
    [[ $(field Depends) == *libcups2* ]] || fail "Depends does not name libcups2: $(field Depends)"
  fi
fi
if grep -v '^\./$' "$scratch/contents" | grep -v '^\./usr/' >/dev/null; then
  fail "the package installs outside /usr: $(grep -v '^\./usr/' "$scratch/contents")"
fi

root=$scratch/root
dpkg -x "$deb" "$root"
cmp "$source/postscript/monops.ps" "$root/usr/share/monops/monops.ps" || fail "packaged prolog differs"
gzip -dc "$root/usr/share/man/man1/monops.1.gz" | cmp "$source/docs/monops.1" - ||
  fail "packaged manual page differs"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer has no address: $(field Maintainer)"

# Debian's own checker: no error, and no warning at all.
if command -v lintian >/dev/null; then
  lintian --allow-root "$deb" >"$scratch/lintian.log" 2>&1 || true
  if grep -E '^[EW]: ' "$scratch/lintian.log"; then fail "lintian: $(cat "$scratch/lintian.log")"; fi
else
  echo "lintian not installed: package contents checked without it"
fi

if command -v readelf >/dev/null && readelf -d "$root/usr/bin/monops" | grep -q 'libcups'; then
  fail "the packaged monops links libcups"
fi

reference_job "$scratch/reference.ps"

mkdir "$scratch/elsewhere"
expect_job "$scratch/elsewhere" "$root/usr/bin/monops" "$scratch/reference.ps"

echo "$(basename "$deb") unpacks to a working monops"
