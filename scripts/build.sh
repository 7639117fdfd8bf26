#!/usr/bin/env bash
# Configure and build korvel into <repo>/build (RelWithDebInfo).
# Extra arguments go to the configure step, e.g. -DCMAKE_BUILD_TYPE=Debug.
# ccache is used when it is installed (several checkouts then share it).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
# Start no new compiler while the machine is already busy (several builds at
# once would otherwise run out of memory).
export MAKEFLAGS="${MAKEFLAGS:-} -l$(nproc)"
cmake --build build -j"$(nproc)"
