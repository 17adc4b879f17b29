#!/usr/bin/env python3
"""Checks the program's layers under app/ and prints every fault found (exit 1), else exits 0:
- every folder under app/ is in the folder order (CAPAS), so that none escapes the next rule;
- no include that runs up the folder order: a file includes only its own folder's headers and
  those of the folders before it; what a lower folder needs from a higher one goes through a
  registration;
- no include cycle among its modules (a module: X.h with X.cpp);
- no SQL statement text in a gui/ folder (windows take their queries from the records);
- no Qt Widgets header outside the gui/ folders (the core library builds without Widgets)."""
import os
import re
import sys

# The folders under app/ from the bottom up. app/main.cpp stands above them all.
CAPAS = ["platform", "core", "records", "catalogues", "masterdata", "issuing", "reports", "sales", "collections",
         "admin"]

# The tree to check: app/ beside this script, or the folder given.
raiz = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app")
incluye = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
grafo = {}
for carpeta, _, archivos in os.walk(raiz):
    for a in archivos:
        if not a.endswith((".h", ".cpp")):
            continue
        ruta = os.path.join(carpeta, a)
        modulo = os.path.splitext(os.path.relpath(ruta, raiz))[0]
        destinos = grafo.setdefault(modulo, set())
        for i in incluye.findall(open(ruta, encoding="utf-8").read()):
            destino = os.path.splitext(i)[0]
            if destino != modulo and os.path.exists(os.path.join(raiz, i)):
                destinos.add(destino)

ciclos = []
estado = {}
pila = []


def visitar(m):
    estado[m] = 1
    pila.append(m)
    for d in sorted(grafo.get(m, ())):
        if estado.get(d) == 1:
            ciclos.append(pila[pila.index(d):] + [d])
        elif d not in estado:
            visitar(d)
    pila.pop()
    estado[m] = 2


for m in sorted(grafo):
    if m not in estado:
        visitar(m)
fallas = ["include cycle: " + " -> ".join(c) for c in ciclos]

for carpeta in sorted(os.listdir(raiz)):
    if os.path.isdir(os.path.join(raiz, carpeta)) and carpeta not in CAPAS:
        fallas.append(f"folder not in the layer order: {carpeta}")

for carpeta, _, archivos in os.walk(raiz):
    relativa = os.path.relpath(carpeta, raiz)
    propia = relativa.split(os.sep)[0]
    if propia not in CAPAS:
        continue
    for a in sorted(archivos):
        if not a.endswith((".h", ".cpp")):
            continue
        ruta = os.path.join(carpeta, a)
        for n, linea in enumerate(open(ruta, encoding="utf-8").read().splitlines(), 1):
            m = incluye.match(linea)
            if not m:
                continue
            destino = m.group(1).split("/")[0]
            if destino in CAPAS and CAPAS.index(destino) > CAPAS.index(propia):
                fallas.append(f"include up the layers: {os.path.join(relativa, a)}:{n}: {linea.strip()}")

sql = re.compile(r'"[^"\n]*\b(SELECT|INSERT\s+INTO|UPDATE\s+\w+\s+SET|DELETE\s+FROM)\b', re.I)
widgets = re.compile(r'^\s*#\s*include\s*<(Q(Widget|Dialog|MainWindow|Application|LineEdit|PushButton|Label|'
                     r'ComboBox|TableWidget|TableView|MdiArea|MessageBox|FileDialog)|QtWidgets)', re.M)
for carpeta, _, archivos in os.walk(raiz):
    enGui = "gui" in os.path.relpath(carpeta, raiz).split(os.sep)
    for a in archivos:
        if not a.endswith((".h", ".cpp")):
            continue
        ruta = os.path.join(carpeta, a)
        texto = open(ruta, encoding="utf-8").read()
        nombre = os.path.relpath(ruta, raiz)
        if enGui:
            for n, linea in enumerate(texto.splitlines(), 1):
                if sql.search(linea):
                    fallas.append(f"SQL in a gui/ folder: {nombre}:{n}: {linea.strip()}")
        elif a != "main.cpp" and widgets.search(texto):
            fallas.append(f"Qt Widgets outside the gui/ folders: {nombre}")
for f in fallas:
    print(f)
sys.exit(1 if fallas else 0)
