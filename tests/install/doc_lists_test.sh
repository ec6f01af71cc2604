#!/usr/bin/env bash
# The documentation's lists keep up with the sources: the README links every page under docs/,
# the fuzzing page has a row for every fuzz target (one a file, fuzz/<target>_fuzzer.cpp), and
# the crash regressions' README names every folder under tests/crashers/.
# Usage: doc_lists_test.sh SOURCE_DIR
set -euo pipefail
source=$1
. "$(dirname "$0")/common.sh"

pages=0
for page in "$source"/docs/*.md; do
  [[ -f $page ]] || continue
  pages=$((pages + 1))
  grep -qF "](docs/${page##*/})" "$source/README.md" || fail "the README does not link docs/${page##*/}"
done
((pages > 0)) || fail "no pages under docs/"

targets=0
for file in "$source"/fuzz/*_fuzzer.cpp; do
  target=${file##*/}
  target=${target%_fuzzer.cpp}
  targets=$((targets + 1))
  grep -q "^| \`$target\` |" "$source/docs/fuzzing.md" ||
    fail "docs/fuzzing.md has no row for the fuzz target $target"
done
((targets > 0)) || fail "no fuzz targets under fuzz/"

for folder in "$source"/tests/crashers/*/; do
  [[ -d $folder ]] || continue
  name=$(basename "$folder")
  grep -qF "\`$name/\`" "$source/tests/crashers/README.md" ||
    fail "tests/crashers/README.md does not name its folder $name/"
done

echo "the README links $pages pages; docs/fuzzing.md names $targets fuzz targets"
