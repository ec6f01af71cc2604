#!/usr/bin/env bash
# docs/layout.md keeps up with the source tree: every folder that holds sources (C++ files,
# CMake files, scripts) has a row of its own in the folders' table, or is named in the row of a
# folder above it (`include/monops/`'s row names `io/`, `pcx/`...); and every row names a folder
# that exists. Build trees, hidden folders other than .ci/ and the top folder are left out.
# Usage: doc_layout_test.sh SOURCE_DIR
set -euo pipefail
source=$(realpath "$1")
. "$(dirname "$0")/common.sh"
layout=$source/docs/layout.md
[[ -f $layout ]] || fail "no docs/layout.md"

# The folders' table: the first cell of each row, `name/`.
sed -n 's/^| `\([^`]*\/\)` |.*/\1/p' "$layout" >"$scratch/rows"
[[ -s $scratch/rows ]] || fail "docs/layout.md has no table of folders"

while read -r row; do
  [[ -d $source/$row ]] || fail "docs/layout.md has a row for $row, which does not exist"
done <"$scratch/rows"

# Folders that hold a source file themselves (a file at the top gives none). Passed over:
# hidden folders but .ci/ (.git among them), and build trees (folders that hold CMakeCache.txt).
sources=(-name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.py' -o -name '*.sh'
  -o -name '*.cmake' -o -name '*.in' -o -name CMakeLists.txt -o -perm -u=x)
(cd "$source" &&
  find . -type d \( -name '.[!.]*' ! -name .ci -o -exec test -f {}/CMakeCache.txt \; \) -prune \
    -o -type f \( "${sources[@]}" \) -print) |
  sed -n 's|^\./\(.*\)/[^/]*$|\1|p' | sort -u >"$scratch/folders"

# Whether a row of an ancestor of folder $1 names it, by its path from there or from the top.
named_above() {
  local folder=$1 parent=$1 row
  while [[ $parent == */* ]]; do
    parent=${parent%/*}
    row=$(grep -F "| \`$parent/\` |" "$layout") || continue
    grep -qF -e "\`${folder#"$parent"/}/\`" -e "\`$folder/\`" <<<"$row" && return 0
  done
  return 1
}

folders=0
while read -r folder; do
  folders=$((folders + 1))
  grep -qxF "$folder/" "$scratch/rows" || named_above "$folder" ||
    fail "docs/layout.md has no row for the source folder $folder/"
done <"$scratch/folders"
((folders > 0)) || fail "no source folders found under $source"

echo "docs/layout.md names all $folders source folders"
