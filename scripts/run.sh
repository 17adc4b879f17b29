#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo issuer database on first use and starts quenta.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
exec ./build/bin/quenta "$@"
