#!/usr/bin/env bash
# cpack -G DEB makes the Debian packages of the installed layout: monops (the program, its
# prolog and manual page, no libcups) and, with the CUPS filters built, the filters' package
# (pcxtops and pcxtopdf in CUPS's server bin, their rules, pcxtops.8 and its link pcxtopdf.8),
# which depends on monops and libcups2, recommends cups-filters, and carries maintainer scripts
# that reload a running cupsd, say in one line that it must be restarted where the reload is
# forbidden (policy-rc.d) or fails, and do nothing without one. Each holds exactly its files;
# lintian finds no error and no warning in
# either; unpacked into an empty root with dpkg -x, the binary converts the sample exactly as
# the build tree does. With the Python module built (MONOPS_PYTHON_MODULE names its file), a
# third package, python3-monops, holds it and its stubs in /usr/lib/python3/dist-packages,
# depends on the interpreter it was built for, is lintian-clean too, and its module converts
# the sample as the program does.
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
python_module=${MONOPS_PYTHON_MODULE:-}
python_deb=$scratch/package/python3-monops_${version}_${arch}.deb
count=$((1 + filter + (${#python_module} > 0)))
if ((filter)); then
  [[ -f $cups_deb ]] || fail "no $(basename "$cups_deb"): $(ls "$scratch/package")"
fi
if [[ -n $python_module ]]; then
  [[ -f $python_deb ]] || fail "no $(basename "$python_deb"): $(ls "$scratch/package")"
fi
[[ $(ls "$scratch/package"/*.deb | wc -l) == "$count" ]] ||
  fail "not $count packages: $(ls "$scratch/package")"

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

  # The maintainer scripts, run in a scratch root ($DPKG_ROOT, as dpkg gives it) that holds
  # cups's init script and what a running cupsd leaves there, with a stand-in for invoke-rc.d
  # first on PATH: it logs what it is asked and answers as invoke-rc.d does: 0 when the
  # reload is done, 101 when the local policy forbids it (asked with --disclose-deny; 0
  # without), 1 when it fails. After configure and remove a running cupsd is reloaded; where
  # it was not, one line says to restart cups; nothing is done or said without one, and no
  # script fails.
  dpkg-deb --control "$cups_deb" "$scratch/control"
  for script in postinst postrm; do
    [[ -x $scratch/control/$script ]] || fail "$cups_package has no executable $script"
    cmp "$source/docs/debian/$cups_package/$script" "$scratch/control/$script" ||
      fail "the packaged $script differs from the source"
    sh -n "$scratch/control/$script" || fail "$script is not valid sh"
  done
  mkdir "$scratch/fake"
  cat >"$scratch/fake/invoke-rc.d" <<'FAKE'
#!/bin/sh
echo "$*" >>"$INVOKE_LOG"
case $ANSWER in
  forbidden) case " $* " in *" --disclose-deny "*) exit 101 ;; esac; exit 0 ;;
  failed) exit 1 ;;
esac
exit 0
FAKE
  chmod +x "$scratch/fake/invoke-rc.d"
  fake_root=$scratch/fake-root
  # A process id that no process has: ids run below pid_max.
  dead_pid=$(cat /proc/sys/kernel/pid_max 2>/dev/null || echo 4194304)
  # make_root SERVICE CUPSD: the root afresh, with cups's service (init: /etc/init.d/cups;
  # systemd: its unit in /lib; usr-systemd: in /usr/lib; none) and what shows a cupsd (none;
  # pid: a PID file naming a live process, this script's; stale: one naming no process;
  # garbage: one naming none at all; socket: its socket only).
  make_root() {
    rm -rf "$fake_root"
    mkdir -p "$fake_root/etc/init.d" "$fake_root/lib/systemd/system" "$fake_root/run/cups"
    case $1 in
      init) printf '#!/bin/sh\nexit 0\n' >"$fake_root/etc/init.d/cups"
            chmod +x "$fake_root/etc/init.d/cups" ;;
      systemd) printf '[Service]\nExecStart=/usr/sbin/cupsd -l\n' >"$fake_root/lib/systemd/system/cups.service" ;;
      usr-systemd) mkdir -p "$fake_root/usr/lib/systemd/system"
                   printf '[Service]\nExecStart=/usr/sbin/cupsd -l\n' >"$fake_root/usr/lib/systemd/system/cups.service" ;;
    esac
    case $2 in
      pid) echo $$ >"$fake_root/run/cups/cupsd.pid" ;;
      stale) echo "$dead_pid" >"$fake_root/run/cups/cupsd.pid" ;;
      garbage) echo "12 34" >"$fake_root/run/cups/cupsd.pid" ;;
      socket) perl -MSocket -e 'socket(my $s, PF_UNIX, SOCK_STREAM, 0) or die "$!\n"; bind($s, pack_sockaddr_un($ARGV[0])) or die "$!\n"' \
                "$fake_root/run/cups/cups.sock" || fail "no socket made for the test" ;;
    esac
  }
  restart_line="take effect after 'service cups restart' (or 'systemctl restart cups')"
  drop_line="drops the PCX and DCX types after 'service cups restart' (or 'systemctl restart cups')"
  # check SCRIPT ARG SERVICE CUPSD ANSWER EXPECTED_CALLS [EXPECTED_LINE]: the script exits 0,
  # makes exactly these calls and prints nothing, or exactly one line holding EXPECTED_LINE.
  check() {
    local script=$1 arg=$2 log=$scratch/invoke.log calls out
    make_root "$3" "$4"
    : >"$log"
    DPKG_ROOT=$fake_root PATH=$scratch/fake:$PATH INVOKE_LOG=$log ANSWER=$5 \
      sh "$scratch/control/$script" "$arg" >"$scratch/script.out" 2>&1 ||
      fail "$script $arg failed: $(cat "$scratch/script.out")"
    calls=$(tr '\n' ';' <"$log")
    out=$(cat "$scratch/script.out")
    local what="$script $arg (cups: $3, cupsd: $4, invoke-rc.d: $5)"
    [[ $calls == "$6" ]] || fail "$what made the calls '$calls', not '$6'"
    if [[ -n ${7:-} ]]; then
      [[ $(wc -l <"$scratch/script.out") == 1 && $out == "monops-cups: "*"$7" ]] ||
        fail "$what did not say in one line that cups must restart: '$out'"
    else
      [[ -z $out ]] || fail "$what printed '$out'"
    fi
  }
  reload='--quiet --disclose-deny cups force-reload;'
  check postinst configure init pid reloaded "$reload"
  check postinst configure systemd pid reloaded "$reload"
  check postinst configure init socket reloaded "$reload"
  check postinst configure init pid forbidden "$reload" "$restart_line"
  check postinst configure systemd socket forbidden "$reload" "$restart_line"
  check postinst configure usr-systemd socket forbidden "$reload" "$restart_line"
  check postinst configure init pid failed "$reload" "$restart_line"
  check postinst configure init none forbidden ''
  check postinst configure init stale forbidden ''
  check postinst configure init garbage forbidden ''
  check postinst configure none pid forbidden ''
  check postinst abort-upgrade init pid forbidden ''
  check postrm remove init pid reloaded "$reload"
  check postrm remove init pid forbidden "$reload" "$drop_line"
  check postrm remove init socket forbidden "$reload" "$drop_line"
  check postrm remove init pid failed "$reload" "$drop_line"
  check postrm remove init none forbidden ''
  check postrm remove init stale forbidden ''
  check postrm purge init pid forbidden ''
  check postrm upgrade init pid forbidden ''

  # The system's own invoke-rc.d, where it reads its policy under $DPKG_ROOT: a policy-rc.d
  # there that forbids every action, so that nothing runs on this machine, and the scripts
  # say so.
  invoke=$(command -v invoke-rc.d || true)
  if [[ -n $invoke ]] && grep -q 'POLICYHELPER=\$DPKG_ROOT/usr/sbin/policy-rc.d' "$invoke"; then
    for script in "postinst configure" "postrm remove"; do
      make_root init pid
      mkdir -p "$fake_root/usr/sbin"
      printf '#!/bin/sh\nexit 101\n' >"$fake_root/usr/sbin/policy-rc.d"
      chmod +x "$fake_root/usr/sbin/policy-rc.d"
      out=$(DPKG_ROOT=$fake_root sh "$scratch/control/${script% *}" "${script#* }" 2>&1) ||
        fail "$script failed under a forbidding policy: $out"
      [[ $out == "monops-cups: cupsd was not reloaded; "* && $out != *$'\n'* ]] ||
        fail "$script said under a forbidding policy: '$out'"
    done
    # And as dpkg runs them: both packages installed into that root, then the filter's
    # removed, dpkg running the scripts with DPKG_ROOT set (the libraries they depend on are
    # the system's, not the root's). Each says its line once.
    make_root init pid
    mkdir -p "$fake_root/usr/sbin" "$fake_root/var/lib/dpkg/info" "$fake_root/var/lib/dpkg/updates"
    printf '#!/bin/sh\nexit 101\n' >"$fake_root/usr/sbin/policy-rc.d"
    chmod +x "$fake_root/usr/sbin/policy-rc.d"
    : >"$fake_root/var/lib/dpkg/status"
    # Its log too (dpkg writes the system's own unless told).
    in_root=(dpkg --root="$fake_root" --log="$scratch/dpkg-root.log" --force-script-chrootless
      --force-depends --force-not-root)
    "${in_root[@]}" -i "$deb" "$cups_deb" >"$scratch/dpkg.log" 2>&1 ||
      fail "dpkg -i into a root failed: $(cat "$scratch/dpkg.log")"
    [[ -x $fake_root$cups_serverbin/filter/pcxtops ]] || fail "dpkg -i installed no filter"
    [[ $(grep -c "^monops-cups: cupsd was not reloaded; .*$restart_line" "$scratch/dpkg.log") == 1 ]] ||
      fail "dpkg -i did not say once that cups must restart: $(cat "$scratch/dpkg.log")"
    "${in_root[@]}" -r "$cups_package" >"$scratch/dpkg.log" 2>&1 ||
      fail "dpkg -r in a root failed: $(cat "$scratch/dpkg.log")"
    [[ ! -e $fake_root$cups_serverbin/filter/pcxtops ]] || fail "dpkg -r left the filter"
    [[ $(grep -c "^monops-cups: cupsd was not reloaded; .*$drop_line" "$scratch/dpkg.log") == 1 ]] ||
      fail "dpkg -r did not say once that cups must restart: $(cat "$scratch/dpkg.log")"
  else
    echo "no invoke-rc.d that reads \$DPKG_ROOT/usr/sbin/policy-rc.d: the scripts ran with its stand-in only"
  fi
fi

if [[ -n $python_module ]]; then
  [[ $(field "$python_deb" Package) == python3-monops ]] || fail "Package: $(field "$python_deb" Package)"
  [[ $(field "$python_deb" Section) == python ]] || fail "Section: $(field "$python_deb" Section)"
  depends=$(field "$python_deb" Depends)
  python_version=$("$MONOPS_PYTHON_INTERPRETER" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  [[ $depends == *"python3 (>= $python_version~)"*"python3 (<< "* ]] ||
    fail "python3-monops does not depend on python3 $python_version: $depends"
  [[ $depends != *monops* ]] || fail "python3-monops depends on another package of ours: $depends"
  [[ $(field "$python_deb" Description) == *'the module and its type stubs'* ]] ||
    fail "python3-monops' description does not say what it holds: $(field "$python_deb" Description)"
  expect_contents "$python_deb" "/usr/lib/python3/dist-packages/$python_module" \
    /usr/lib/python3/dist-packages/monops.pyi \
    /usr/share/doc/python3-monops/copyright /usr/share/doc/python3-monops/changelog.gz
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
  cmp "$source/filter/monops.types" "$root$cups_datadir/mime/monops.types" || fail "packaged monops.types differs"
  cmp "$source/filter/monops.convs" "$root$cups_datadir/mime/monops.convs" || fail "packaged monops.convs differs"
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
  for package in "$deb" $( ((filter)) && echo "$cups_deb") ${python_module:+"$python_deb"}; do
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

if [[ -n $python_module ]]; then
  python_root=$scratch/python-root
  dpkg -x "$python_deb" "$python_root"
  cmp "$source/python/monops.pyi" "$python_root/usr/lib/python3/dist-packages/monops.pyi" ||
    fail "packaged monops.pyi differs"
  expect_module "$python_root/usr/lib/python3/dist-packages" "$scratch/reference.ps"
fi

echo "the packages unpack to a working monops$( ((filter)) && echo ", its CUPS filter")$([[ -n $python_module ]] && echo ", its Python module")"
