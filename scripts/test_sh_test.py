#!/usr/bin/env python3
"""Test of the test command scripts/test.sh itself, run for real in a temporary tree.

The script is copied as it is into a tree of its own beside a stand-in scripts/install-deps.sh,
and finds stand-ins of cmake, ctest, faketime and nproc first on its PATH: nothing is built or
installed. Each stand-in writes what it was asked (with the folder it ran in) to a log and fails
when the case says so. Each leg is made to fail in turn, at its build and at its tests: the command
must end non-zero, its summary must name that leg as failed and the others as passed, the failed
leg must stop at its failed step, and every later leg must still run. With every leg passing it
ends with 0.
"""
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test.sh")

# One program for every stand-in; it knows which one it is by the name it was called by. It logs
# "<name> <folder it ran in> <arguments>" and fails on the `vez`-th call whose line holds `falla`.
STAND_IN = r'''#!/bin/bash
nombre=${0##*/}
linea="$nombre ${PWD##*/}"
for a in "$@"; do linea+=" $a"; done
echo "$linea" >> "$SUPLENTE_LOG"
if [ -n "$SUPLENTE_FALLA" ] && [[ "$linea" == *"$SUPLENTE_FALLA"* ]]; then
  n=1
  [ -f "$SUPLENTE_LOG.cuenta" ] && n=$(($(< "$SUPLENTE_LOG.cuenta") + 1))
  echo "$n" > "$SUPLENTE_LOG.cuenta"
  if [ "$n" -eq "$SUPLENTE_VEZ" ]; then exit 7; fi
fi
case "$nombre" in
  nproc) echo 3 ;;
  # faketime TIME command...: the date checks get the shifted year, anything else runs on.
  faketime)
    shift
    case "$1" in
      date | python3) echo 2028 ;;
      *) exec "$@" ;;
    esac ;;
esac
exit 0
'''

# Every command of the legs, in order, with the stand-ins' answers (3 processors, tests 6 at a time).
CONFIGURAR = "cmake i79 -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release"
COMPILAR = "cmake i79 --build build -j 3"
PROBAR = "ctest build --output-on-failure -j 6 --timeout 300"
ANIO = "faketime i79 2028-01-01 12:00:00 date +%Y"
ANIO_PY = "faketime i79 2028-01-01 12:00:00 python3 -c import datetime; print(datetime.date.today().year)"
FAKETIME = "faketime build 2028-01-01 12:00:00 ctest --output-on-failure -j 6 --timeout 300 -L lib -LE pesada"
PROBAR_LIB = "ctest build --output-on-failure -j 6 --timeout 300 -L lib -LE pesada"
CONFIGURAR_ASAN = "cmake i79 -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENTA_SANITIZE=ON -DQUENTA_BUILD_APP=OFF"
COMPILAR_ASAN = "cmake i79 --build build-asan -j 3"
PROBAR_ASAN = "ctest build-asan --output-on-failure -j 6 --timeout 600 -L lib|lectura|memoria"

LEGS = [
    ("full build", [CONFIGURAR, COMPILAR, PROBAR]),
    ("library on 2028-01-01 12:00:00", [COMPILAR, ANIO, ANIO_PY, FAKETIME, PROBAR_LIB]),
    ("sanitizers' build", [CONFIGURAR_ASAN, COMPILAR_ASAN, PROBAR_ASAN]),
]
# What runs before the legs: the dependencies, then the count of processors.
ANTES = ["install-deps i79", "nproc i79"]


def correr(falla="", vez=1, deps_fallan=False):
    """Runs a copy of test.sh in a fresh tree: (exit status, stdout, stderr, the stand-ins' log lines)."""
    with tempfile.TemporaryDirectory() as tmp:
        # The tree's folder has a fixed name: the log shows it for the commands run at its top.
        raiz = os.path.join(tmp, "i79")
        os.makedirs(os.path.join(raiz, "scripts"))
        os.makedirs(os.path.join(raiz, "build"))
        os.makedirs(os.path.join(raiz, "build-asan"))
        shutil.copy(SCRIPT, os.path.join(raiz, "scripts", "test.sh"))
        with open(os.path.join(raiz, "scripts", "install-deps.sh"), "w") as f:
            f.write('echo "install-deps $(basename "$PWD")" >> "$SUPLENTE_LOG"\n')
            f.write("exit 3\n" if deps_fallan else "exit 0\n")
        bin_ = os.path.join(tmp, "bin")
        os.makedirs(bin_)
        programa = os.path.join(bin_, "suplente")
        with open(programa, "w") as f:
            f.write(STAND_IN)
        os.chmod(programa, stat.S_IRWXU)
        for nombre in ("cmake", "ctest", "faketime", "nproc"):
            os.symlink(programa, os.path.join(bin_, nombre))
        log = os.path.join(tmp, "log")
        entorno = dict(os.environ)
        entorno["PATH"] = bin_ + os.pathsep + entorno.get("PATH", "")
        entorno["SUPLENTE_LOG"] = log
        entorno["SUPLENTE_FALLA"] = falla
        entorno["SUPLENTE_VEZ"] = str(vez)
        # Never the real tools: every one the script calls resolves to a stand-in.
        for nombre in ("cmake", "ctest", "faketime", "nproc"):
            assert shutil.which(nombre, path=entorno["PATH"]) == os.path.join(bin_, nombre), nombre
        r = subprocess.run(["bash", os.path.join(raiz, "scripts", "test.sh")], cwd=tmp, env=entorno,
                           capture_output=True, text=True, timeout=120)
        lineas = []
        if os.path.exists(log):
            with open(log) as f:
                lineas = f.read().splitlines()
        return r.returncode, r.stdout, r.stderr, lineas


def resumen(salida):
    """The summary's result of each leg, by its name."""
    partes = salida.split("=== Summary:", 1)
    if len(partes) < 2:
        return {}
    resultado = {}
    for nombre, _ in LEGS:
        m = re.search(r"^" + re.escape(nombre) + r"\s+(passed|FAILED \(\d+\))\s", partes[1], re.M)
        if m:
            resultado[nombre] = m.group(1)
    return resultado


class TestSh(unittest.TestCase):
    def test_todos_pasan(self):
        estado, salida, errores, lineas = correr()
        self.assertEqual(estado, 0, salida + errores)
        self.assertEqual(resumen(salida), {nombre: "passed" for nombre, _ in LEGS})
        self.assertEqual(lineas, ANTES + [c for _, comandos in LEGS for c in comandos])

    def test_cada_tramo_que_falla_se_dice_y_los_demas_corren(self):
        casos = [
            # (name, failing command line, which call of it, the leg that fails, its last command)
            ("compilación completa", COMPILAR, 1, 0, COMPILAR),
            ("pruebas completas", PROBAR, 1, 0, PROBAR),
            ("configuración completa", CONFIGURAR, 1, 0, CONFIGURAR),
            ("compilación de la fecha posterior", COMPILAR, 2, 1, COMPILAR),
            ("faketime que no cambia la fecha", ANIO, 1, 1, ANIO),
            ("pruebas de la fecha posterior", PROBAR_LIB, 1, 1, PROBAR_LIB),
            ("compilación con sanitizadores", COMPILAR_ASAN, 1, 2, COMPILAR_ASAN),
            ("pruebas con sanitizadores", PROBAR_ASAN, 1, 2, PROBAR_ASAN),
        ]
        for nombre, falla, vez, tramo, ultimo in casos:
            with self.subTest(nombre):
                estado, salida, errores, lineas = correr(falla, vez)
                self.assertNotEqual(estado, 0, salida + errores)
                esperado = {n: "passed" for n, _ in LEGS}
                fallido = LEGS[tramo][0]
                # A failed stand-in ends with 7; the faketime check returns 1 from the leg itself.
                esperado[fallido] = "FAILED (1)" if falla == ANIO else "FAILED (7)"
                self.assertEqual(resumen(salida), esperado, salida + errores)
                self.assertIn("1 of 3 legs failed", errores)
                # The failed leg stops at its failed step; every other leg runs whole.
                comandos = list(ANTES)
                for i, (_, suyos) in enumerate(LEGS):
                    comandos += suyos[: suyos.index(ultimo) + 1] if i == tramo else suyos
                self.assertEqual(lineas, comandos)

    def test_dependencias_que_fallan_detienen_todo(self):
        estado, salida, errores, lineas = correr(deps_fallan=True)
        self.assertNotEqual(estado, 0)
        self.assertEqual(lineas, ["install-deps i79"])


if __name__ == "__main__":
    unittest.main()
