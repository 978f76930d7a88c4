#!/usr/bin/env bash
# Builds the benchmarks in Release (their own build folder, BENCH_BUILD_DIR, default build-bench/) and runs
# every benchmark program of bench/, then prints one table with a line per figure: what was measured, its
# value and its baseline's (medians of repetitions run interleaved in the same process), their ratio, the
# target and whether it is met. Timings are not tests: CI does not run this.
#   scripts/bench.sh [PROGRAM_NAME_PART...]   only the programs whose names contain one of the parts
# Each program's whole output is kept in BENCH_BUILD_DIR/bench-logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BENCH_BUILD_DIR:-$root/build-bench}
jobs=${BENCH_JOBS:-4}

launchers=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DKAVRA_BUILD_BENCH=ON "${launchers[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs" --target kavra_benchmarks

# Programs run more than once, with the arguments of each run.
declare -A runs=(
  [kavra_life_cycle_bench]="--objects=10000;--objects=100000"
)

logs=$build_dir/bench-logs
mkdir -p "$logs"
figures=$logs/figures.tsv
: >"$figures"
failed=()
for program in "$build_dir"/bench/kavra_*_bench; do
  name=$(basename "$program")
  if [ $# -gt 0 ]; then
    wanted=no
    for part in "$@"; do [[ $name == *"$part"* ]] && wanted=yes; done
    [ $wanted = yes ] || continue
  fi
  IFS=';' read -r -a arglists <<<"${runs[$name]:-}"
  [ ${#arglists[@]} -gt 0 ] || arglists=("")
  for args in "${arglists[@]}"; do
    log=$logs/$name${args:+${args//[^a-z0-9]/_}}.log
    echo "running $name $args" >&2
    # shellcheck disable=SC2086  # the arguments are words
    if ! (cd "$build_dir" && timeout 1800 "$program" $args) >"$log" 2>&1; then
      failed+=("$name $args (see $log)")
    fi
    grep -aoP 'figure\t.*' "$log" | cut -f2- >>"$figures" || failed+=("$name $args printed no figure (see $log)")
  done
done

printf '\n'
awk -F'\t' 'BEGIN {
    printf "%-70s %14s %14s %7s %-18s %s\n", "figure", "value", "baseline", "ratio", "target", "met"
  }
  { printf "%-70s %14s %14s %7s %-18s %s\n", $1, $2, $3, $4, $5, $6 }' "$figures"
if [ ${#failed[@]} -gt 0 ]; then
  printf '\nnot measured:\n' >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
