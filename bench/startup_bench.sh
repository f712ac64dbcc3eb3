#!/usr/bin/env bash
# Start-up cost of the program against a bare Qt window with the same widgets,
# both under a private Xvfb without a window manager:
#   time  from just before the process starts to its window's first map
#   peak  memory, the "Maximum resident set size" of /usr/bin/time -v
# Runs alternate between the two programs; the medians and their ratios
# (program / bare window) are printed at the end, with the median of each
# start's ratio to the bare start beside it and how far that may be off.
# With --instructions, each program instead runs once under valgrind's
# callgrind, which counts the instructions it carries out before it asks for
# its window to be mapped: the same count on every run, whatever else the
# machine is doing, where the times above vary by a few per cent.
# Usage: bench/startup_bench.sh [--instructions] [BUILD_DIR] [RUNS]   (defaults: build 100)
set -euo pipefail
cd "$(dirname "$0")/.."
count_instructions=
if [[ ${1:-} == --instructions ]]; then
  count_instructions=1
  shift
fi
build=${1:-build}
runs=${2:-100}
program=$build/snmpcfg
bare=$build/bench/bare_dialog
launcher=$build/bench/first_map
for tool in "$program" "$bare" "$launcher" /usr/bin/time; do
  [[ -x $tool ]] || { echo "missing $tool (build the targets snmpcfg, bare_dialog, first_map; install time)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.02; done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
mkdir -m 700 "$work/runtime"
export DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb LC_ALL=C XDG_RUNTIME_DIR=$work/runtime

# The program loads a stored settings file, as it does when the management
# application starts it.
mkdir -p "$work/conf"
printf '[Program Information]\nAgentIP=10.0.0.1\nAgentPort=161\nVersion=3\nSecurityName=admin\nAuthPassword=a\nPrivPassword=p\nAuthProtocol=1\nPrivProtocol=1\nContextEngineID=\nSecurityLevel=2\nContextName=\nGetCommStr=public\nSetCommStr=private\nUpdateDate=5/2/03\nUpdateTime=3:04:05 pm\nSecurityModel=3\n' \
  >"$work/conf/10.0.0.1.cfg"
program_command=("$program" /I10.0.0.1 "/S$work/conf/")
bare_command=("$bare")

# Prints "<milliseconds> <kilobytes>" for one start.
measure() {
  local out
  out=$(/usr/bin/time -v -o "$work/time" "$launcher" "$@")
  local ms kb
  ms=$(awk '$1 == "map_ms" { print $2 }' <<<"$out")
  kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
  [[ -n $ms && -n $kb ]] || { echo "no measurement for $1" >&2; exit 1; }
  echo "$ms $kb"
}

# Prints the instructions that one start carries out before its first map.
instructions() {
  local out=$work/callgrind.out
  rm -f "$out"*
  "$launcher" "$(command -v valgrind)" --tool=callgrind --dump-before=xcb_map_window \
    --callgrind-out-file="$out" "$@" >/dev/null 2>&1
  awk '$1 == "totals:" { print $2 }' "$out.1"
}

if [[ -n $count_instructions ]]; then
  command -v valgrind >/dev/null || { echo "missing valgrind" >&2; exit 1; }
  program_count=$(instructions "${program_command[@]}")
  bare_count=$(instructions "${bare_command[@]}")
  [[ -n $program_count && -n $bare_count ]] || { echo "no instruction count" >&2; exit 1; }
  awk -v p="$program_count" -v b="$bare_count" 'BEGIN {
    printf "instructions before the first map: program %d, bare window %d, ratio %.3f\n", p, b, p / b }'
  exit 0
fi

# One start of each, not counted, so that both find the caches filled.
measure "${program_command[@]}" >/dev/null
measure "${bare_command[@]}" >/dev/null

for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then
    echo "program $(measure "${program_command[@]}")" >>"$work/results"
    echo "bare $(measure "${bare_command[@]}")" >>"$work/results"
  else
    echo "bare $(measure "${bare_command[@]}")" >>"$work/results"
    echo "program $(measure "${program_command[@]}")" >>"$work/results"
  fi
done

python3 - "$work/results" <<'PY'
import random, statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def values(who, column):
    return [float(r[column]) for r in rows if r[0] == who]
runs = len(values("program", 1))
t_program, t_bare = values("program", 1), values("bare", 1)
m_program, m_bare = statistics.median(values("program", 2)), statistics.median(values("bare", 2))
# Each start of the program is paired with the bare window's start beside it,
# so that a slower moment of the machine counts against both; the interval
# is the 5th to 95th percentile of the pairs' median over resamples.
pairs = [p / b for p, b in zip(t_program, t_bare)]
resampled = sorted(statistics.median(random.choices(pairs, k=len(pairs))) for _ in range(2000))
low, high = resampled[len(resampled) // 20], resampled[len(resampled) * 19 // 20]
print(f"runs per program: {runs}")
print(f"time to first map, median: program {statistics.median(t_program):.1f} ms, "
      f"bare window {statistics.median(t_bare):.1f} ms, "
      f"ratio {statistics.median(t_program) / statistics.median(t_bare):.3f}")
print(f"time ratio of each start to the bare one beside it, median: {statistics.median(pairs):.3f} "
      f"(90% interval {low:.3f} to {high:.3f})")
print(f"peak memory, median:       program {m_program:.0f} kB, bare window {m_bare:.0f} kB, ratio {m_program / m_bare:.2f}")
PY
