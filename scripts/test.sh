#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the full build's tests, the
# library's tests again on a date after the test certificate's expiry, then the library's tests,
# the grid's page reads over the data layer and the windows closed while they fill themselves again
# under AddressSanitizer and UBSan.
#
# Every leg runs, whatever an earlier one gave: a failed leg (its build or its tests) is reported
# in the summary at the end and makes the command fail, but never hides the legs after it.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh || exit 1

jobs=$(nproc)
# Tests run two to a processor: about half of a test's time is spent waiting (on a fake provider, a
# held request, a child process).
pruebas=$((2 * jobs))
export TZ=America/Mexico_City
export QT_QPA_PLATFORM=offscreen

# No test may lean on today's date: the test certificate expires on 2027-05-18. faketime shifts the
# clock of every process below (the tests, the fake providers' python, xsltproc, openssl) by a fixed
# offset, so time still runs and every time-out still ends.
despues='2028-01-01 12:00:00'

# The legs, each a function that builds what it runs (a tree already built is only brought up to
# date) and runs its tests; `tramos`, below them, lists them in order with the name the summary
# gives each.
completo() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build -j "$jobs"
  (cd build && ctest --output-on-failure -j "$pruebas" --timeout 300)
}

fecha_posterior() {
  cmake --build build -j "$jobs"
  if [ "$(faketime "$despues" date +%Y)" != 2028 ] ||
     [ "$(faketime "$despues" python3 -c 'import datetime; print(datetime.date.today().year)')" != 2028 ]; then
    echo "faketime does not shift the date" >&2
    return 1
  fi
  # The heavy cases (label pesada: the largest answers' cost and time-out checks) move hundreds of
  # megabytes and read no date: their 1 MiB forms run here, the rest only in the full leg.
  (cd build && timeout 1800 faketime "$despues" ctest --output-on-failure -j "$pruebas" --timeout 300 -L lib -LE pesada)
}

# Without the program itself: the library, the Access reader, the grid's page reads over the data
# layer (built from their own few sources) and the window tests (on the program's libraries, which
# this build makes for them alone) run there.
sanitizadores() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENTA_SANITIZE=ON -DQUENTA_BUILD_APP=OFF
  cmake --build build-asan -j "$jobs"
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     LSAN_OPTIONS=suppressions="$here/scripts/lsan_supresiones.txt" \
     ctest --output-on-failure -j "$pruebas" --timeout 600 -L 'lib|lectura|memoria')
}

carga=$(cut -d' ' -f1-3 /proc/loadavg)
tramos=(
  "completo:full build"
  "fecha_posterior:library on $despues"
  "sanitizadores:sanitizers' build"
)

# The processor time, in ticks, of every process this script has waited for (each leg's, once it ended).
tics=$(getconf CLK_TCK)
procesador() {
  local campos
  read -r -a campos < /proc/$$/stat
  echo $((campos[15] + campos[16]))
}
minutos() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

resumen=()
fallidos=0
for tramo in "${tramos[@]}"; do
  funcion=${tramo%%:*}
  nombre=${tramo#*:}
  echo "=== $nombre ==="
  inicio=$(date +%s)
  antes=$(procesador)
  # A subshell of its own with -e: a failed step ends its leg, not the command.
  (set -euo pipefail; "$funcion")
  estado=$?
  segundos=$(($(date +%s) - inicio))
  cpu=$((($(procesador) - antes) / tics))
  if [ "$estado" -eq 0 ]; then
    resultado="passed"
  else
    resultado="FAILED ($estado)"
    fallidos=$((fallidos + 1))
  fi
  resumen+=("$(printf '%-32s %-11s %8s %10s   %s' "$nombre" "$resultado" "$(minutos "$segundos")" \
                 "$(minutos "$cpu")" "$(cut -d' ' -f1-3 /proc/loadavg)")")
done

echo
echo "=== Summary: $jobs processors, load average before $carga ==="
printf '%-32s %-11s %8s %10s   %s\n' leg result wall processor "load average after"
printf '%s\n' "${resumen[@]}"
if [ "$fallidos" -gt 0 ]; then
  echo "$fallidos of ${#tramos[@]} legs failed" >&2
  exit 1
fi
