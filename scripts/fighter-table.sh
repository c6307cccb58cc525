#!/usr/bin/env bash
# scripts/fighter-table.sh [REACTION [SEEDS [SLOTS]]]: every demo guardian
# fought by the key-driven fighter with clumsy hands (tools/field-shot's
# "--start fighter N --reaction F --clumsy SEED" on the recording executor),
# each slot once a seed, several at a time, and a table of how each fight
# ended: won or not, its frames, the player's lowest life and its life in the
# fight's last frame; then each slot's wins and the median of that last life.
# REACTION defaults to 18 frames, SEEDS to "1 2 3 4 5", SLOTS to every slot
# with a gate. It builds field-shot and make-demo-data in build/ first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
reaction="${1:-18}"
seeds="${2:-1 2 3 4 5}"
slots="${3:-0 1 2 3 4 5 6 7 8 9 12 13 14}"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_BENCH=OFF >/dev/null
cmake --build "$here/build" --target field-shot make-demo-data >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$here/build/make-demo-data" "$work/demo" >/dev/null
export SDL_AUDIODRIVER=dummy FIELD_SHOT_NO_PICTURES=1
fight() {
  local slot="$1" seed="$2" line
  line="$("$here/build/field-shot" --start fighter "$slot" --reaction "$reaction" --clumsy "$seed" \
    "$work/demo" 100000 1000000 "$work/shot_${slot}_${seed}" 2>/dev/null | grep '^field-shot: fighter' || true)"
  echo "${line:-no result}" > "$work/result_${slot}_${seed}"
}
export -f fight
export here reaction work
for slot in $slots; do
  for seed in $seeds; do
    echo "$slot $seed"
  done
done | xargs -P "$(nproc)" -L 1 bash -c 'fight "$0" "$1"'
printf '%-5s %-5s %-15s %7s %7s %7s\n' slot seed ended frames lowest end
for slot in $slots; do
  for seed in $seeds; do
    sed -E 's/.*: (won|fell|still fighting|no result)( after ([0-9]+) frames, life [0-9]+ at the gate, lowest ([0-9]+), ([0-9]+) at its end)?/\1 \3 \4 \5/' \
      "$work/result_${slot}_${seed}" | awk -v slot="$slot" -v seed="$seed" \
      '{ if ($1 == "still") { $1 = "still-fighting"; $2 = $4; $3 = $5; $4 = $6 } printf "%-5s %-5s %-15s %7s %7s %7s\n", slot, seed, $1, $2, $3, $4 }'
  done
done | tee "$work/table"
echo
printf '%-5s %-6s %s\n' slot wins "median life at its end"
for slot in $slots; do
  awk -v slot="$slot" '$1 == slot { n++; if ($3 == "won") w++; print $6 }' "$work/table" | sort -n |
    awk -v slot="$slot" -v n="$(echo $seeds | wc -w)" -v w="$(awk -v s="$slot" '$1 == s && $3 == "won"' "$work/table" | wc -l)" \
      '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%-5s %d/%-4d %s\n", slot, w, n, m }'
done
