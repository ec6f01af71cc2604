#!/usr/bin/env bash
# cmake --install into a fresh prefix gives the documented layout, and the installed binary,
# started from an unrelated directory, finds its prolog under share/monops and converts the
# sample exactly as the build tree does.
# Usage: install_test.sh BUILD_DIR BUILD_TREE_BINARY SOURCE_DIR
set -euo pipefail
build=$1 built_binary=$2 source=$3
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

# The prolog came from share/monops: without it the installed program cannot write a job.
rm "$prefix/share/monops/monops.ps"
status=$(run_in "$scratch/elsewhere" "$scratch/none.ps" "$prefix/bin/monops" text_r300)
[[ $status == 1 ]] || fail "without its prolog the installed binary exited with $status"
[[ $(cat "$scratch/none.ps.err") == "Unable to open PostScript header file 'monops.ps'"$'\r' ]] ||
  fail "without its prolog: $(cat "$scratch/none.ps.err")"
[[ ! -s $scratch/none.ps ]] || fail "without its prolog the installed binary wrote a job"

echo "installed layout under $prefix converts the sample"
