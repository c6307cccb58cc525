#!/usr/bin/env bash
# ./run.sh [FOLDER]: set up, build, and start the game in FOLDER (which holds data/).
# Without FOLDER the game starts in build/demo, whose demo data tree is written
# when it is missing or older than make-demo-data (scripts/demo-tree.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BENCH=OFF >/dev/null
cmake --build "$here/build" --target ve-torisa make-demo-data
if [ $# -ge 1 ]; then
  folder="$(cd "$1" && pwd)"
  if [ ! -d "$folder/data" ]; then
    echo "run.sh: $folder has no data/ folder: the game reads its data from FOLDER/data" >&2
    exit 1
  fi
else
  folder="$here/build/demo"
  "$here/scripts/demo-tree.sh" "$here/build/make-demo-data" "$folder"
fi
cd "$folder"
exec "$here/build/ve-torisa"
