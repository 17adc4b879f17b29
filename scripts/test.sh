#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full build's tests, the
# library's tests again on a date after the test certificate's expiry, then the library's tests
# (and the grid's page reads over the data layer) again under AddressSanitizer and UBSan.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh

jobs=$(nproc)
export TZ=America/Mexico_City
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 300)

# No test may lean on today's date: the test certificate expires on 2027-05-18. faketime shifts the
# clock of every process below (the tests, the fake providers' python, xsltproc, openssl) by a fixed
# offset, so time still runs and every time-out still ends.
despues='2028-01-01 12:00:00'
if [ "$(faketime "$despues" date +%Y)" != 2028 ] ||
   [ "$(faketime "$despues" python3 -c 'import datetime; print(datetime.date.today().year)')" != 2028 ]; then
  echo "faketime does not shift the date" >&2
  exit 1
fi
# The largest answers' cost and time-out checks move hundreds of megabytes and read no date: their
# 1 MiB forms run here, the rest only in the run above.
(cd build && timeout 1800 faketime "$despues" ctest --output-on-failure -j "$jobs" --timeout 300 -L lib \
   -E '30MiB|CadaFormaDeRespuestaCuestaSegunSuTamano')

# Without the program: the library, the Access reader and the grid's page reads over the data
# layer (built from their own few sources) run there.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENTA_SANITIZE=ON -DQUENTA_BUILD_APP=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   LSAN_OPTIONS=suppressions="$here/scripts/lsan_supresiones.txt" \
   ctest --output-on-failure -j "$jobs" --timeout 600 -L 'lib|lectura|memoria')
