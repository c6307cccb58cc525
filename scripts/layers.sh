#!/usr/bin/env bash
# scripts/layers.sh [-q]: prints every include of src/ that runs up the module
# levels of docs/architecture.md, marks those its list of upward includes names,
# and fails when one is not listed, when a listed one is gone, or when a folder
# of src/ has no level. -q prints only what is wrong and the count. ./test.sh
# runs it.
set -euo pipefail
quiet=0
[ "${1:-}" = "-q" ] && quiet=1
here="$(cd "$(dirname "$0")/.." && pwd)"
doc="$here/docs/architecture.md"
cd "$here/src"

# The level line: "platform < core < input, audio, render < ..." (a line of its own).
levels="$(grep -m1 -E '^platform <' "$doc")" || { echo "layers: no level line in $doc" >&2; exit 1; }
# Listed includes: table rows "| `module/file.cpp` | `module/header.h` | reason |".
listed="$({ grep -E '^\| `[a-z_/0-9]+\.(cpp|h)` \| `[a-z_/0-9]+\.h` \|' "$doc" || true; } |
  sed -E 's/^\| `([^`]+)` \| `([^`]+)`.*/\1 \2/' | sort -u)"

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_0-9]+/' --include='*.cpp' --include='*.h' . |
  sed -E 's|^\./||; s|^([^:]+):[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*|\1 \2|' |
  sort -u |
  awk -v levels="$levels" -v listed="$listed" -v quiet="$quiet" '
    BEGIN {
      n = split(levels, groups, "<")
      for (i = 1; i <= n; i++) {
        m = split(groups[i], mods, ",")
        for (j = 1; j <= m; j++) { gsub(/[[:space:]]/, "", mods[j]); if (mods[j] != "") level[mods[j]] = i }
      }
      k = split(listed, rows, "\n")
      for (i = 1; i <= k; i++) if (rows[i] != "") want[rows[i]] = 1
      bad = 0
    }
    {
      file = $1; inc = $2
      split(file, fp, "/"); split(inc, ip, "/")
      from = fp[1]; to = ip[1]
      if (!(from in level) && file ~ /\//) { if (!(from in unknown)) { unknown[from] = 1; print "layers: src/" from "/ has no level in docs/architecture.md"; bad = 1 } ; next }
      if (!(to in level) || from == to || !(file ~ /\//)) next
      cross++
      if (level[to] <= level[from]) next
      up++; count[from]++
      key = file " " inc
      if (key in want) { seen[key] = 1; if (!quiet) printf "  listed    %s -> %s\n", file, inc }
      else { printf "  UNLISTED  %s -> %s\n", file, inc; bad = 1 }
    }
    END {
      for (key in want) if (!(key in seen)) {
        split(key, kp, " "); printf "  GONE      %s -> %s (listed in docs/architecture.md, not in the code)\n", kp[1], kp[2]; bad = 1
      }
      line = ""
      for (m in count) line = line sprintf(" %s %d", m, count[m])
      printf "layers: %d includes between modules, %d of them upward:%s\n", cross, up, line
      exit bad
    }' || { echo "layers: the includes and the list of docs/architecture.md disagree" >&2; exit 1; }
