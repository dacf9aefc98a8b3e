#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) and runs each.
#
#   scripts/fuzz.sh --ci                 every target for 5 s (about a minute in all)
#   scripts/fuzz.sh [--time S] [TARGET]  every target (or the named ones) for S
#                                        seconds each, 600 by default, keeping
#                                        what they find in BUILD_DIR/corpus
#
# Targets: query learn classify sentence compose t9 wubi pinyin_for to_script punct
# dict_search main_edit extract_words lm_model. BUILD_DIR defaults to build-fuzz.
# Exits non-zero when any target crashes, leaks, trips a sanitizer or fails
# one of its checks; the input that did it lands in BUILD_DIR/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

ALL_TARGETS=(query learn classify sentence compose t9 wubi pinyin_for to_script punct dict_search main_edit extract_words lm_model)
BUILD_DIR=${BUILD_DIR:-build-fuzz}
ci=0
seconds=600
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) ci=1; seconds=5 ;;
    --time) seconds="$2"; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${ALL_TARGETS[@]}")

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIRVEK_FUZZ=ON -DMIRVEK_BUILD_FCITX=OFF -DMIRVEK_BUILD_DICT=OFF -DMIRVEK_BUILD_CLI=OFF \
    -DMIRVEK_BUILD_TESTS=OFF -DMIRVEK_BUILD_BENCH=OFF
fi
cmake --build "$BUILD_DIR" --target fuzz -j 2

# Each target makes its throwaway dictionary under TMPDIR: tmpfs when there
# is one, since the edit targets commit on every input.
work=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}" )/mirvek-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$BUILD_DIR/artifacts"

status=0
summary=()
for t in "${targets[@]}"; do
  exe="$BUILD_DIR/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "no such fuzz target: $t" >&2; exit 2; }
  # The CI run starts from the seeds each time and leaves them alone; a long
  # run grows a corpus of its own in the build directory.
  if [ $ci -eq 1 ]; then
    corpus="$work/corpus-$t"
    mkdir -p "$corpus"
  else
    corpus="$BUILD_DIR/corpus/$t"
    mkdir -p "$corpus"
  fi
  # Sentence decoding costs 24 span checks per letter, each a scan of the
  # syllable inventory: under full instrumentation a few hundred letters take
  # minutes, so its inputs stay short enough to keep the run exploring.
  max_len=512
  [ "$t" = sentence ] && max_len=48
  log="$BUILD_DIR/artifacts/$t.log"
  rc=0
  "$exe" "$corpus" "fuzz/corpus/$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$t-" >"$log" 2>&1 || rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ $rc -ne 0 ]; then
    status=1
    summary+=("$(printf '%-14s FAILED (exit %s), see %s' "$t" "$rc" "$log")")
    grep -E 'ERROR|runtime error|fuzz check failed|SUMMARY' "$log" | head -n 5 >&2 || true
  else
    summary+=("$(printf '%-14s %10s executions in %ss' "$t" "${execs:-?}" "$seconds")")
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
