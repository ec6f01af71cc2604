#!/usr/bin/env bash
# The library as another project takes it: the devel component staged with DESTDIR holds the
# public headers and nothing of the sources' own, the static libraries and a CMake package
# whose paths point into the stage only. examples/embed, configured on its own against that
# stage (CMAKE_PREFIX_PATH) with the project's warnings as errors, builds, and its job, its
# messages and its exit status are those of `monops -- FILE` run in a folder that holds the
# shipped prolog, for the sample, the sample cut short and every corpus file (some of which
# monops refuses); and its PDF documents with the page and metadata options, of one file or
# several, are those of `monops --pdf` with the same options, its refusals of their values the
# same words.
# Usage: embed_test.sh BUILD_DIR MONOPS_BINARY SOURCE_DIR [CXX_COMPILER [CXX_FLAGS [LINK_FLAGS
#                      [BUILD_TYPE]]]]
set -euo pipefail
build=$(realpath "$1") monops=$(realpath "$2") source=$(realpath "$3") cxx=${4:-c++} cxx_flags=${5:-} link_flags=${6:-}
build_type=${7:-Release}
sample=$source/samples/text_r300.pcx
. "$(dirname "$0")/common.sh"
command -v cmake >/dev/null || exit 77

stage=$scratch/stage
prefix=/opt/monops
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --component devel >"$scratch/install.log" ||
  fail "cmake --install --component devel failed: $(cat "$scratch/install.log")"
root=$stage$prefix

# The headers installed are exactly the public ones.
diff -r "$source/include/monops" "$root/include/monops" >"$scratch/headers.diff" ||
  fail "the installed headers are not include/monops: $(cat "$scratch/headers.diff")"
config=$(find "$root" -name monopsConfig.cmake)
[[ -n $config ]] || fail "no monopsConfig.cmake installed: $(cd "$stage" && find . ! -type d)"
[[ -n $(find "$root" -name monopsConfigVersion.cmake) ]] || fail "no monopsConfigVersion.cmake"
if grep -rlF -e "$source" -e "$build" "$(dirname "$config")" >"$scratch/leaks"; then
  fail "the installed package names the source or build tree: $(cat "$scratch/leaks")"
fi
for layer in io pcx postscript pdf codec driver; do
  [[ -n $(find "$root" -name "libmonops_$layer.a") ]] || fail "libmonops_$layer.a not installed"
done
if (cd "$stage" && find . ! -type d) | grep -v -e '/include/monops/' -e '/libmonops_[a-z_]*\.a$' \
     -e '/cmake/monops/monops[A-Za-z-]*\.cmake$' >"$scratch/others"; then
  fail "the devel component installs other files: $(cat "$scratch/others")"
fi

# examples/embed, a project of its own, against the stage, built by the build tree's own
# generator (Ninja, from the presets), so that it needs no other build tool.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
warnings="-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast -Werror"
cmake -S "$source/examples/embed" -B "$scratch/embed" ${generator:+-G "$generator"} \
  -DCMAKE_PREFIX_PATH="$root" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_CXX_FLAGS="$cxx_flags $warnings" -DCMAKE_EXE_LINKER_FLAGS="$link_flags" \
  >"$scratch/configure.log" 2>&1 || fail "configuring examples/embed failed: $(cat "$scratch/configure.log")"
grep -qxF "monops_DIR:PATH=$(dirname "$config")" "$scratch/embed/CMakeCache.txt" ||
  fail "examples/embed did not find the staged package: $(grep monops_DIR "$scratch/embed/CMakeCache.txt")"
cmake --build "$scratch/embed" >"$scratch/build.log" 2>&1 ||
  fail "building examples/embed failed: $(cat "$scratch/build.log")"
embed=$scratch/embed/embed

# Both programs from a folder that holds the shipped prolog (monops finds it there first).
run=$scratch/run
mkdir "$run"
cp "$source/postscript/monops.ps" "$run/"
head -c 20000 "$sample" >"$scratch/cut.pcx"
jobs=0 refused=0
for file in "$sample" "$scratch/cut.pcx" "$source"/tests/data/corpus/*.pcx; do
  m=$(run_in "$run" "$scratch/monops.out" "$monops" -- "$file")
  e=$(run_in "$run" "$scratch/embed.out" "$embed" "$file")
  [[ $m == "$e" ]] || fail "$file: monops exited with $m, embed with $e"
  cmp "$scratch/monops.out" "$scratch/embed.out" || fail "$file: embed's job differs from monops'"
  cmp "$scratch/monops.out.err" "$scratch/embed.out.err" ||
    fail "$file: embed's message differs: '$(cat "$scratch/embed.out.err")', not '$(cat "$scratch/monops.out.err")'"
  if [[ $m == 0 ]]; then jobs=$((jobs + 1)); else refused=$((refused + 1)); fi
done
((jobs > 0 && refused > 0)) || fail "the files gave $jobs jobs and $refused refusals: both must occur"

# The PDF documents, and a DCX file of three pages (made from PCX files of the corpus).
le32() {  # VALUE: its four bytes, little-endian
  local v=$1 i
  for i in 0 8 16 24; do printf "\\$(printf '%03o' $(((v >> i) & 255)))"; done
}
dcx=$scratch/pages.dcx
pages=("$sample" "$source/tests/data/corpus/odd_13x5.gm.pcx" "$source/tests/data/corpus/checker8_96x96.pil-1.pcx")
{
  le32 987654321
  offset=$((4 + 4 * (${#pages[@]} + 1)))
  for page in "${pages[@]}"; do
    le32 "$offset"
    offset=$((offset + $(stat -c %s "$page")))
  done
  le32 0
  cat "${pages[@]}"
} >"$dcx"
documents=0
for file in "$sample" "$scratch/cut.pcx" "$dcx" "$source"/tests/data/corpus/*.pcx; do
  m=$(run_in "$run" "$scratch/monops.pdf" "$monops" --pdf -- "$file")
  e=$(run_in "$run" "$scratch/embed.pdf" "$embed" --pdf "$file")
  [[ $m == "$e" ]] || fail "$file: monops --pdf exited with $m, embed --pdf with $e"
  cmp "$scratch/monops.pdf" "$scratch/embed.pdf" || fail "$file: embed's document differs from monops'"
  cmp "$scratch/monops.pdf.err" "$scratch/embed.pdf.err" ||
    fail "$file: embed's message differs: '$(cat "$scratch/embed.pdf.err")', not '$(cat "$scratch/monops.pdf.err")'"
  [[ -s $scratch/monops.pdf ]] && documents=$((documents + 1))
done
((documents > 3)) || fail "only $documents documents were written"
# PDF/A documents, their identifiers too, the same bytes.
for file in "$sample" "$dcx"; do
  m=$(run_in "$run" "$scratch/monops.pdf" "$monops" --pdfa -- "$file")
  e=$(run_in "$run" "$scratch/embed.pdf" "$embed" --pdfa "$file")
  [[ $m == 0 && $e == 0 ]] || fail "$file: monops --pdfa exited with $m, embed --pdfa with $e"
  cmp "$scratch/monops.pdf" "$scratch/embed.pdf" || fail "$file: embed's PDF/A document differs from monops'"
  head -c 8 "$scratch/embed.pdf" | grep -q '^%PDF-1.7$' || fail "$file: embed --pdfa wrote no PDF 1.7"
done
# The page and metadata options, one file or several into one document: each line the options,
# then the files (monops takes them after "--").
odd=$source/tests/data/corpus/odd_13x5.gm.pcx
cases=(
  "--pdf --page-size=a4|$sample"
  "--pdf --page-size=210x297mm --fit=into --margin=10mm --title=Faxes --author=Ängström & Søn --subject=Invoice (paid) --keywords=fax, ☎|$sample $dcx $odd"
  "--pdf --page-size=8.5x11in --fit=into --no-rotate|$dcx $sample"
  "--pdfa --page-size=letter --fit=none --margin=0.5in --title=Brief|$dcx"
  "--pdf --page-size=A5 --fit=into --author=Ada|$sample $scratch/cut.pcx $odd"
  "--pdf --title=|$odd $sample"
)
for case in "${cases[@]}"; do
  IFS='|' read -r words names <<<"$case"
  # Options split at " --", so that a value may hold spaces; files at spaces.
  IFS=$'\x1f' read -r -a options <<<"${words// --/$'\x1f'--}"
  read -r -a files <<<"$names"
  m=$(run_in "$run" "$scratch/monops.pdf" "$monops" "${options[@]}" -- "${files[@]}")
  e=$(run_in "$run" "$scratch/embed.pdf" "$embed" "${options[@]}" "${files[@]}")
  [[ $m == "$e" ]] || fail "$case: monops exited with $m, embed with $e"
  [[ -s $scratch/embed.pdf ]] || fail "$case: embed wrote no document"
  cmp "$scratch/monops.pdf" "$scratch/embed.pdf" || fail "$case: embed's document differs from monops'"
  documents=$((documents + 1))
done
# The options were taken, not passed over: the pages are A4, the metadata there.
run_in "$run" "$scratch/embed.pdf" "$embed" --pdf --page-size=a4 --author=Ada "$sample" >/dev/null
grep -aqF '/MediaBox [0 0 595.27559 841.889763]' "$scratch/embed.pdf" || fail "embed's page is not A4"
grep -aqF '/Author (Ada)' "$scratch/embed.pdf" || fail "embed's document has no /Author"
# Values refused as monops refuses them: its message, its status, no document.
for words in "--page-size=a7" "--page-size=2x100" "--page-size=a4 --margin=1cm" \
             "--page-size=a4 --fit=inside" "--page-size=100x100 --margin=50" "--fit=into"; do
  read -r -a options <<<"$words"
  m=$(run_in "$run" "$scratch/monops.pdf" "$monops" --pdf "${options[@]}" -- "$sample")
  e=$(run_in "$run" "$scratch/embed.pdf" "$embed" --pdf "${options[@]}" "$sample")
  [[ $m == 1 && $e == 1 ]] || fail "$words: monops exited with $m, embed with $e"
  [[ ! -s $scratch/embed.pdf ]] || fail "$words: embed wrote a document"
  cmp "$scratch/monops.pdf.err" "$scratch/embed.pdf.err" ||
    fail "$words: embed's message differs: '$(cat "$scratch/embed.pdf.err")', not '$(cat "$scratch/monops.pdf.err")'"
done
echo "embed matches monops on $jobs jobs and $refused refusals, and on $documents documents"
