#!/usr/bin/env python3
"""Fills the tax catalogue tables of a new template database from the tax authority's files.

    cargar_catalogos.py <database> <folder of the catalogue files>

Each table is filled from one published file, in the file's row order (so Ids follow it), with
codes and descriptions as published (UTF-8). The files are read as they are kept in the
repository: CSV with one header row, the large ones gzip-compressed. A file whose header lacks a
column named here stops the build: the mapping below would no longer say what it fills.
"""
import csv
import gzip
import io
import os
import sqlite3
import sys

# A sale paid by a method that leaves the amount to be paid later becomes a receivable; the
# catalogue has no such column. PUE is paid at once, PPD in parts or later.
METODOS_QUE_GENERAN_CXC = {"PPD"}


def bandera_si_no(valor):
    """The catalogue's 1/0 as the windows store a yes/no flag (-1 / 0)."""
    return -1 if valor.strip() == "1" else 0


# The payment form a new sale proposes until the user marks another.
FORMA_DE_PAGO_DEFAULT = "01"


def forma_de_pago(f):
    """A row of the issuer's payment forms: code, name, default for sales (-1 / 0), bank (SI / NO)."""
    codigo = f["c_FormaPago"]
    return [codigo, f["descripcion"], -1 if codigo == FORMA_DE_PAGO_DEFAULT else 0,
            "SI" if f["bancarizado"].strip() == "1" else "NO"]


# table, file, columns of the table, and per column the function of the file's row that gives it.
CATALOGOS = [
    ("Uso_CFDI", "c_UsoCFDI.csv", ["Codigo", "Uso", "P_Fisica", "P_Moral"],
     lambda f: [f["c_UsoCFDI"], f["descripcion"], bandera_si_no(f["aplica_persona_fisica"]),
                bandera_si_no(f["aplica_persona_moral"])]),
    ("RegimenFiscal", "c_RegimenFiscal.csv", ["Codigo", "Regimen"],
     lambda f: [f["c_RegimenFiscal"], f["descripcion"]]),
    ("CP", "c_CodigoPostal.csv.gz", ["CP", "Estado"],
     lambda f: [f["c_CodigoPostal"], f["c_Estado"]]),
    ("Metodos_de_Pago", "c_MetodoPago.csv", ["Codigo", "Metodo", "Genera_CxC"],
     lambda f: [f["c_MetodoPago"], f["descripcion"], 1 if f["c_MetodoPago"] in METODOS_QUE_GENERAN_CXC else 0]),
    ("Claves_Productos_Servicios", "c_ClaveProdServ.csv.gz", ["Clave", "Descripcion"],
     lambda f: [f["c_ClaveProdServ"], f["descripcion"]]),
    ("Claves_Unidades_Medidas", "c_ClaveUnidad.csv", ["Clave", "Nombre", "Descripcion", "Simbolo"],
     lambda f: [f["c_ClaveUnidad"], f["nombre"], f["descripcion"], f["simbolo"]]),
    ("Tipos_Relacion", "c_TipoRelacion.csv", ["Codigo", "Descripcion"],
     lambda f: [f["c_TipoRelacion"], f["descripcion"]]),
    # Not a catalogue table but the issuer's own list, started with every form of the catalogue so
    # that a new database can invoice at once; the user may change or delete them.
    ("FormasDePago", "c_FormaPago.csv", ["Codigo", "FormaDePago", "DefaultVentas", "Bancarizado"], forma_de_pago),
]


def filas(ruta):
    crudo = gzip.open(ruta, "rb").read() if ruta.endswith(".gz") else open(ruta, "rb").read()
    texto = crudo.decode("utf-8")  # a file that is not UTF-8 stops the build
    if texto.startswith("\ufeff"):
        texto = texto[1:]
    return csv.DictReader(io.StringIO(texto, newline=""))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    base, carpeta = sys.argv[1], sys.argv[2]
    con = sqlite3.connect(base, isolation_level=None)
    # A build product, renamed into place only when complete: no need to wait for the disk.
    con.execute("PRAGMA synchronous = OFF")
    con.execute("BEGIN")
    for tabla, archivo, columnas, valores in CATALOGOS:
        lector = filas(os.path.join(carpeta, archivo))
        try:
            datos = [valores(f) for f in lector]
        except KeyError as falta:
            sys.exit(f"{archivo}: no column {falta} in its header {lector.fieldnames}")
        con.execute(f"DELETE FROM {tabla}")
        con.executemany(f"INSERT INTO {tabla} ({', '.join(columnas)}) VALUES ({', '.join('?' * len(columnas))})",
                        datos)
        print(f"{tabla}: {len(datos)} rows from {archivo}")
    con.execute("COMMIT")
    con.close()


if __name__ == "__main__":
    main()
