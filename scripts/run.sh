#!/usr/bin/env bash
# Builds everything, the main dictionary included, then starts mirvek on it:
# an interactive typing session on a terminal, or the pipe mode otherwise
# (echo nihao | bash scripts/run.sh prints 你好). Arguments go to mirvek.
# The build folder is BUILD_DIR (default build), configured as scripts/test.sh
# and the docs configure it:
#   BUILD_DIR=build-release bash scripts/run.sh query nihao
# The build talks on standard error and never reads standard input, so both
# stay free for mirvek.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}

bash scripts/install-deps.sh </dev/null >&2
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo </dev/null >&2
cmake --build "$build_dir" -j2 </dev/null >&2
exec "$build_dir/cli/mirvek" "$@"
