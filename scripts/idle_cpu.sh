#!/usr/bin/env bash
# scripts/idle_cpu.sh FOLDER GAME: starts GAME in FOLDER (which holds data/), waits 8 s for the
# running state and prints the share of one core it uses over 10 s, in all and per thread.
# Run it under xvfb-run on a headless machine.
game="$(realpath "$2")"
cd "$1"
export XDG_DATA_HOME=$(mktemp -d)
"$game" &
pid=$!
sleep 8
ticks=$(getconf CLK_TCK)
snap() { for t in /proc/$pid/task/*; do echo "$(basename $t) $(cat $t/comm | tr ' ' _) $(awk '{print $14+$15}' $t/stat)"; done; }
a_file=$(mktemp); b_file=$(mktemp)
snap > "$a_file"
read -r a < <(awk '{print $14+$15}' /proc/$pid/stat)
t0=$(date +%s.%N)
sleep 10
read -r b < <(awk '{print $14+$15}' /proc/$pid/stat)
t1=$(date +%s.%N)
snap > "$b_file"
awk -v a="$a" -v b="$b" -v tk="$ticks" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "cpu: %.2f %% of one core over %.2f s\n", 100*(b-a)/tk/(t1-t0), t1-t0 }'
join "$a_file" "$b_file" | awk -v tk=$ticks '{d=$5-$3; if (d>0) printf "  thread %s %s: %.2f %%\n", $1, $2, 100*d/tk/10}'
kill -TERM $pid; wait $pid; echo "exit $?"
