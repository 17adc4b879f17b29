#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quenta and Selvar needs.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3
  libxml2-dev libxml2-utils xsltproc
  libssl-dev openssl
  libcurl4-openssl-dev
  libqrencode-dev libxlsxwriter-dev
  # Qt's own dialogs and buttons in Spanish (qtbase_es)
  qt6-translations-l10n
  # font subsets of the report PDFs
  libharfbuzz-dev
  mdbtools-dev
  # mdb-export: the oracle of the Access reader's tests
  mdbtools
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  xmlsec1 xvfb xauth python3 python3-aiosmtpd poppler-utils faketime zbar-tools
  # the .xlsx reader of the report tests
  unzip
  # the peer PDF and .xlsx libraries the report benchmarks measure against
  python3-reportlab python3-xlsxwriter
  # structure check of the PDFs the report road writes
  qpdf
  # fuzzing (tests/fuzz): clang with libFuzzer and its sanitizers
  clang-14 libclang-rt-14-dev
  # developers' compiler cache (optional: -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  ccache
  # fonts metric-compatible with the printed layouts
  fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
