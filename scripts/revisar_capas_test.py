#!/usr/bin/env python3
"""Test of revisar_capas.py on small trees written here: what it must catch and what it must let pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "revisar_capas.py")


def revisar(archivos):
    """(exit status, output) of the check over a tree holding `archivos` (path -> text)."""
    with tempfile.TemporaryDirectory() as raiz:
        for ruta, texto in archivos.items():
            completa = os.path.join(raiz, ruta)
            os.makedirs(os.path.dirname(completa), exist_ok=True)
            with open(completa, "w", encoding="utf-8") as f:
                f.write(texto)
        r = subprocess.run([sys.executable, SCRIPT, raiz], capture_output=True, text=True, timeout=60)
        return r.returncode, r.stdout


class RevisarCapas(unittest.TestCase):
    def test_includes_por_capa(self):
        casos = [
            # (name, files, expected status, text expected in the output)
            ("core incluye ventas", {"core/A.h": '#include "sales/B.h"\n', "sales/B.h": ""}, 1,
             'include up the layers: core/A.h:1: #include "sales/B.h"'),
            ("gui de core incluye reportes", {"core/gui/V.cpp": '#include "core/A.h"\n#include "reports/gui/R.h"\n',
                                              "core/A.h": "", "reports/gui/R.h": ""}, 1,
             "include up the layers: core/gui/V.cpp:2:"),
            ("emision incluye ventas", {"issuing/D.cpp": '#include "sales/T.h"\n', "sales/T.h": ""}, 1,
             "issuing/D.cpp:1:"),
            ("ventas incluye emision y nucleo", {"sales/T.cpp": '#include "issuing/D.h"\n#include "core/A.h"\n',
                                                 "issuing/D.h": '#include "core/A.h"\n', "core/A.h": ""}, 0, ""),
            ("el programa incluye todo", {"main.cpp": '#include "sales/T.h"\n#include "core/A.h"\n', "sales/T.h": "",
                                          "core/A.h": ""}, 0, ""),
            ("emision incluye administracion", {"issuing/D.cpp": '#include "admin/C.h"\n', "admin/C.h": ""}, 1,
             'include up the layers: issuing/D.cpp:1: #include "admin/C.h"'),
            ("cobranza incluye administracion", {"collections/R.cpp": '#include "admin/C.h"\n', "admin/C.h": ""}, 1,
             "collections/R.cpp:1:"),
            ("administracion incluye cobranza y ventas",
             {"admin/I.cpp": '#include "collections/R.h"\n#include "sales/T.h"\n', "collections/R.h": '#include "sales/T.h"\n',
              "sales/T.h": ""}, 0, ""),
            ("una carpeta fuera del orden", {"nueva/N.h": "", "core/A.h": ""}, 1, "folder not in the layer order: nueva"),
            ("un ciclo", {"core/A.h": '#include "core/B.h"\n', "core/A.cpp": "", "core/B.h": '#include "core/A.h"\n',
                          "core/B.cpp": ""}, 1, "include cycle"),
        ]
        for nombre, archivos, estado, texto in casos:
            with self.subTest(nombre):
                obtenido, salida = revisar(archivos)
                self.assertEqual(obtenido, estado, salida)
                self.assertIn(texto, salida)

    def test_el_arbol_del_programa_pasa(self):
        r = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stdout)


if __name__ == "__main__":
    unittest.main()
