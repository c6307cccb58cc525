#!/usr/bin/env bash
# scripts/demo-tree.sh MAKER FOLDER: the demo data tree FOLDER/data, written by
# MAKER (make-demo-data) only when it is missing or older than MAKER.
#
# A game may be running in FOLDER (a second ./run.sh while the first plays): the
# tree is written into a fresh folder beside it, which is then renamed into
# place. The running game keeps the tree it started with, moved aside to
# .NAME.old beside FOLDER, until the next rewrite removes it; a failed write
# leaves FOLDER as it was.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: demo-tree.sh MAKER FOLDER" >&2
  exit 2
fi
maker=$1
folder=${2%/}
stamp=.written-by-make-demo-data
if [ -d "$folder/data" ] && [ -f "$folder/$stamp" ] && ! [ "$maker" -nt "$folder/$stamp" ]; then
  exit 0
fi
parent=$(dirname "$folder")
name=$(basename "$folder")
mkdir -p "$parent"
fresh=$(mktemp -d "$parent/.$name.new.XXXXXX")
trap 'rm -rf "$fresh"' EXIT
chmod 755 "$fresh"
"$maker" "$fresh" >/dev/null
touch "$fresh/$stamp"
old="$parent/.$name.old"
rm -rf "$old"
if [ -e "$folder" ]; then
  mv -T "$folder" "$old"
fi
mv -T "$fresh" "$folder"
trap - EXIT
echo "demo-tree: wrote $folder/data"
