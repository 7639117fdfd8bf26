#!/usr/bin/env bash
# Configure and build korvel into <repo>/build (RelWithDebInfo).
# Extra arguments go to the configure step, e.g. -DCMAKE_BUILD_TYPE=Debug.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)"
