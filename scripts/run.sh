#!/usr/bin/env bash
# Installs what is missing, builds what the program needs, prepares the demo issuer database on
# first use and starts quenta.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# The program alone: the library, the template database, the manual and the report images come
# with it; no test, no benchmark.
cmake --build build -j "$(nproc)" --target quenta

# The per-user data folder (QUENTA_HOME overrides it): the database list Valdura.Ini and the
# demo issuer database, made once from the template and kept afterwards: the tax authority's
# public test issuer with its test certificate and key (copied beside it), a few customers and
# articles, and its documents folder (the stamped XMLs and PDFs) beside it.
data="${QUENTA_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/quenta}"
mkdir -p "$data"
chmod 700 "$data"
if [ ! -e "$data/Valdura.Ini" ]; then
  if [ ! -e "$data/valdura.db" ]; then
    mkdir -p "$data/demo"
    install -m 600 data/demo/30001000000500003416.cer data/demo/30001000000500003416.key "$data/demo/"
    install -m 600 build/bin/Template_BD.db "$data/valdura.db.tmp"
    python3 db/preparar_demo.py "$data/valdura.db.tmp" "$data/demo/30001000000500003416.cer" \
      "$data/demo/30001000000500003416.key" "$data/comprobantes"
    mv "$data/valdura.db.tmp" "$data/valdura.db"
  fi
  printf '%s\r\n' "$data/valdura.db" > "$data/Valdura.Ini"
fi

exec ./build/bin/quenta "$@"
