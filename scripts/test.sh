#!/usr/bin/env bash
# Installs the dependencies, builds everything (the main dictionary included)
# and runs every test. BUILD_DIR and extra CMake arguments may be given:
#   BUILD_DIR=build-asan bash scripts/test.sh -DMIRVEK_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}

bash scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j"$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
