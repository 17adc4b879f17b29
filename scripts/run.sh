#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo issuer database on first use and starts quenta.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

# The per-user data folder (QUENTA_HOME overrides it): the database list Valdura.Ini and the
# demo issuer database, a copy of the template, made once and kept afterwards.
data="${QUENTA_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/quenta}"
mkdir -p "$data"
chmod 700 "$data"
if [ ! -e "$data/Valdura.Ini" ]; then
  if [ ! -e "$data/valdura.db" ]; then
    install -m 600 build/bin/Template_BD.db "$data/valdura.db"
  fi
  printf '%s\r\n' "$data/valdura.db" > "$data/Valdura.Ini"
fi

exec ./build/bin/quenta "$@"
