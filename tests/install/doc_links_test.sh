#!/usr/bin/env bash
# Every relative link of the README and of the pages it links to (docs/*.md) leads somewhere:
# the file it names exists, and a #fragment names a heading of that file (or of the page
# itself), as a Markdown viewer makes the heading's anchor. Links to other sites and text in
# fenced code blocks are not links.
# Usage: doc_links_test.sh ROOT [--installed]
# ROOT holds README.md and docs/. With --installed it is an installed documentation folder,
# which holds the pages and their picture but none of the sources: only links to .md and .png
# files are followed there (the sources' links, to the manual pages or LICENSE, are checked in
# the source tree).
set -euo pipefail
root=$1 installed=0
[[ ${2:-} == --installed ]] && installed=1
. "$(dirname "$0")/common.sh"

# anchors FILE: the anchor of each heading, one a line: lower case, punctuation but '-' and
# '_' dropped, blanks made '-'.
anchors() {
  awk '/^ *```/ { code = !code; next } !code && /^#+ / { sub(/^#+ /, ""); print }' "$1" |
    tr '[:upper:]' '[:lower:]' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}

# links FILE: the target of each inline link or image outside fenced code, one a line.
links() {
  awk '/^ *```/ { code = !code; next } !code' "$1" | grep -o '](\([^)]*\))' | sed 's/^](//; s/)$//' || true
}

pages=("$root/README.md")
for page in "$root"/docs/*.md; do
  [[ -f $page ]] && pages+=("$page")
done
((${#pages[@]} > 1)) || fail "no pages under $root/docs beside the README"
[[ -f $root/README.md ]] || fail "no README.md in $root"

checked=0
for page in "${pages[@]}"; do
  dir=$(dirname "$page")
  while IFS= read -r link; do
    case $link in
      http://* | https://* | mailto:*) continue ;;
    esac
    file=${link%%#*}
    fragment=
    [[ $link == *'#'* ]] && fragment=${link#*#}
    if [[ -z $file ]]; then
      target=$page
    else
      target=$dir/$file
      if ((installed)); then
        case $file in *.md | *.png) ;; *) continue ;; esac
      fi
      [[ -e $target ]] || fail "${page#"$root"/} links to $link: no $file"
    fi
    if [[ -n $fragment ]]; then
      [[ $target == *.md ]] || fail "${page#"$root"/} links to $link: a fragment of a file that is not a page"
      anchors "$target" | grep -qxF "$fragment" ||
        fail "${page#"$root"/} links to $link: no heading of ${target#"$root"/} has that anchor"
    fi
    checked=$((checked + 1))
  done < <(links "$page")
done
((checked > 0)) || fail "no link found in the pages under $root"
echo "$checked links of ${#pages[@]} pages lead somewhere"
