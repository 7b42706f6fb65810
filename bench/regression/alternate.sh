#!/usr/bin/env bash
# Alternating runs of regression_bench from two builds on one processor core, so that whatever
# else the machine does touches both sides alike. Prints each run's one-thread rate (models/s on
# the wall clock and in processor time) and the means of both sides.
#   bench/regression/alternate.sh OTHER [THIS] [RUNS] [CORE]
# OTHER and THIS are regression_bench programs of two Release builds configured with
# -DQUORAL_BUILD_BENCH=ON (THIS defaults to build-bench/bin/regression_bench); RUNS defaults to
# 10, CORE to 2. The numpy peer is limited to one model: only the search's rate is compared.
set -euo pipefail
other=${1:?usage: alternate.sh OTHER [THIS] [RUNS] [CORE]}
this=${2:-build-bench/bin/regression_bench}
runs=${3:-10}
core=${4:-2}
rate() {
    taskset -c "$core" "$1" 1 2>&1 |
        sed -n 's/^corvalt 1 thread : *[0-9]* models in *[0-9.]* s = *\([0-9]*\) models\/s (processor time [0-9.]* s = \([0-9]*\) models\/s)/\1 \2/p'
}
runs_file=$(mktemp)
trap 'rm -f "$runs_file"' EXIT
printf '%-4s %-6s %12s %12s\n' run side wall cpu
for i in $(seq 1 "$runs"); do
    for side in other this; do
        bin=$other
        [ "$side" = this ] && bin=$this
        printf '%-4s %-6s %12s %12s\n' "$i" "$side" $(rate "$bin") | tee -a "$runs_file"
    done
done
awk '{ w[$2] += $3; c[$2] += $4; n[$2]++ }
    END { printf "mean: other %.0f wall, %.0f cpu; this %.0f wall, %.0f cpu; this/other %.3f wall, %.3f cpu\n",
          w["other"] / n["other"], c["other"] / n["other"], w["this"] / n["this"], c["this"] / n["this"],
          (w["this"] / n["this"]) / (w["other"] / n["other"]), (c["this"] / n["this"]) / (c["other"] / n["other"]) }' "$runs_file"
